#pragma once
// The naming window's text area: a plain multi-line editor that holds its
// text exactly as it was set or typed. The editor's own document turns every
// line end ("\n", "\r", "\r\n") into a paragraph break and reads no-break
// spaces back as blanks; this control keeps the text it was given beside the
// document and changes only the part that an edit touched, so a loaded text
// comes back with its own line ends and no-break spaces.

#include <QPlainTextEdit>
#include <QString>
#include <functional>

namespace km {

class NamesTextArea : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit NamesTextArea(QWidget* parent = nullptr);

  // The whole text, exactly as held.
  QString text() const { return text_; }
  // Replaces the whole text; textChange follows, as it does for an edit, also
  // when the text stays the same. The cursor goes to the end.
  void setText(const QString& text);

  // Raised after every change of the text, typed, pasted or set by code.
  std::function<void()> textChange;
  // Asked for every key with the character it types ("\r" for Return and
  // Enter); true consumes the key.
  std::function<bool(const QString& key)> keyDown;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The document changed: carry the edit over into text_.
  void documentChanged();

  QString text_;   // the text as held
  QString shown_;  // the document's text as last seen, one "\n" per line end
  bool settingText_ = false;
};

}  // namespace km
