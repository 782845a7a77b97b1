#include "ui/WebAddress.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>
#include <QWidget>

namespace km {

QString noWebBrowserText() { return QStringLiteral("Sorry, no web browser could be started to show the page."); }

bool openInWebBrowser(const QUrl& address, QWidget& window) {
  if (QDesktopServices::openUrl(address)) return true;
  auto* box = new QMessageBox(QMessageBox::Warning, window.windowTitle(), noWebBrowserText(), QMessageBox::Ok, &window);
  box->setObjectName(QStringLiteral("noWebBrowserMessage"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->open();
  return false;
}

}  // namespace km
