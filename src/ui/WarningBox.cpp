/*
 * Shows a window-modal message box without blocking; it lives on the heap because it outlives the
 * call, and closing deletes it.
 */
#include "ui/WarningBox.h"

#include <QMessageBox>
#include <QString>

namespace km {

void showWarning(QWidget& window, const QString& caption, const QString& text, const QString& objectName) {
  auto* box = new QMessageBox(QMessageBox::Warning, caption, text, QMessageBox::Ok, &window);
  box->setObjectName(objectName);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
}

}  // namespace km
