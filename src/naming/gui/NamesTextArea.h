#pragma once
// The naming window's text area: a plain multi-line editor that holds its
// text exactly as it was set or typed. The editor's own document turns every
// line end ("\n", "\r", "\r\n") into a paragraph break and reads no-break
// spaces back as blanks; this control keeps the text it was given beside the
// document and changes only the part that an edit touched, so a loaded text
// comes back with its own line ends and no-break spaces.
//
// An edit costs in proportion to its own length, not to the text's: the
// document reports where it changed, and only that span is compared and
// carried over. The editor lays out a whole paragraph after every change in
// it, so a long paragraph is shown as several: at a blank every few thousand
// characters the document holds a paragraph break marked as a blank ("soft"),
// which the held text, copying and the names list read as the blank it is.

#include <QPlainTextEdit>
#include <QString>
#include <functional>
#include <vector>

class QMimeData;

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

  // A paragraph longer than this many characters is shown as several.
  static constexpr qsizetype kLongParagraph = 4096;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // The document changed at `position`: `removed` characters gave way to
  // `added`. Carries the edit over into text_.
  void documentChanged(int position, int removed, int added);
  // Where document position `shown` lies in text_.
  qsizetype heldIndex(qsizetype shown) const;
  // True when the paragraph break at document position `at` stands for a blank.
  bool isSoftBreak(qsizetype at) const;
  // The document's characters [from, from + count) as held text: a soft break
  // is a blank, any other paragraph break "\n".
  QString heldOfShown(qsizetype from, qsizetype count) const;

  QString text_;                 // the text as held
  std::vector<qsizetype> crlf_;  // document positions of the breaks that stand for "\r\n", ascending
  qsizetype shownLength_ = 0;    // the document's length as last seen, without its final break
  bool settingText_ = false;
};

}  // namespace km
