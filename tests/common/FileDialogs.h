#pragma once
// Answering the program's modal file dialogs from a window test.

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTimer>

namespace km::test {

// Answers the next modal file dialog with `file` (empty: Cancel) and, when
// the dialog asks whether to replace an existing file, Yes. `proposed`, when
// given, receives the file the dialog proposed.
inline void answerFileDialogWith(const QString& file, QString* proposed = nullptr) {
  QTimer::singleShot(0, [file, proposed] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (proposed) *proposed = dialog->selectedFiles().value(0);
    if (file.isEmpty()) {
      dialog->reject();
      return;
    }
    QTimer::singleShot(0, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes)->click() : box->accept();
    });
    dialog->selectFile(file);
    static_cast<QDialog*>(dialog)->accept();  // QFileDialog keeps its own accept() protected
  });
}

}  // namespace km::test
