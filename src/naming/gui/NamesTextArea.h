#pragma once
// The naming window's text area: a plain multi-line editor that holds its
// text exactly as it was set or typed. The editor's own document turns every
// line end ("\n", "\r", "\r\n") into a paragraph break and reads no-break
// spaces back as blanks; this control keeps the text it was given beside the
// document and changes only the part that an edit touched, so a loaded text
// comes back with its own line ends and no-break spaces.
//
// An edit costs in proportion to its own length, not to the text's: the
// document reports where it changed, and only that span is read and carried
// over. The editor lays out a whole paragraph after every change in it, lays
// out a word longer than a line in time that grows with the square of the
// word's length, and spends some microseconds on every paragraph of a new
// text. So the document shows a line end as a line separator (U+2028) inside
// a paragraph, and starts a new paragraph at a line end only every few
// thousand characters; and a long line is shown as several paragraphs, broken
// every few thousand characters ("soft" breaks) at a blank where there is
// one, which the break then stands for, and otherwise inside the word, where
// the break stands for nothing.
//
// Each break that stands for something other than "\n" says so in its own
// character format: a soft break, and a line end of other characters ("\r\n",
// "\r"). A character's format goes where the character goes, and the
// document's undo and redo bring a break back with it, so the document holds
// the whole text. A copy carries the exact characters, for other programs as
// plain text and for a text area in a format of its own. So an edit undone, or
// text cut and pasted back, gives the same characters again.
//
// Every character that Windows-1252 cannot hold comes in, set, typed or
// pasted, as the "?" that a save would write for it, so the document never
// shows what the file will not hold.
//
// Nor does it show line ends that a load of the saved text would not: a load
// reads a CR directly before an LF as one line end. So where an edit brings a
// lone CR right before an LF (deleting what stood between them, or pasting
// next to one), both characters stay as they are and the document shows them
// as the one line end they now make, in the edit's own step to undo.

#include <QPlainTextEdit>
#include <QString>
#include <functional>
#include <vector>

class QInputMethodEvent;
class QMimeData;

namespace km {

class NamesTextArea : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit NamesTextArea(QWidget* parent = nullptr);

  // The whole text, exactly as held.
  QString text() const { return text_; }
  // Replaces the whole text, each character that Windows-1252 cannot hold as
  // "?"; textChange follows, as it does for an edit, also when the text stays
  // the same. The cursor goes to the end.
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
  void inputMethodEvent(QInputMethodEvent* event) override;
  QMimeData* createMimeDataFromSelection() const override;
  void insertFromMimeData(const QMimeData* source) override;

 private:
  // The document changed at `position`: `removed` characters gave way to
  // `added`. Carries the edit over into text_, and notes in joins_ each LF
  // break that the edit brought right after a lone CR.
  void documentChanged(int position, int removed, int added);
  // Shows each CR and LF that joins_ notes as one CR LF break, as part of the
  // edit that brought them together.
  void joinLineEnds();
  // True when the key `event` is a Backspace or Delete that removes the one
  // character between a lone CR and an LF.
  bool deletionJoinsLineEnds(const QKeyEvent& event) const;
  // Where document position `shown` lies in text_.
  qsizetype heldIndex(qsizetype shown) const;
  // The first document position from `shown` on that is no soft break
  // standing for nothing.
  qsizetype nextShown(qsizetype shown) const;
  // The document's characters [from, from + count) as held text, each
  // paragraph break and line separator as the characters it stands for;
  // `before` is the held character before them, if any. The document
  // positions of the breaks that stand for two characters go to `wide`, those
  // of the breaks that stand for none to `empty`, those of the breaks that
  // stand for "\n" right after a held "\r" to `joins`.
  QString heldOfShown(qsizetype from, qsizetype count, QChar before, std::vector<qsizetype>& wide,
                      std::vector<qsizetype>& empty, std::vector<qsizetype>& joins) const;

  QString text_;                  // the text as held
  std::vector<qsizetype> wide_;   // document positions of the breaks that stand for "\r\n", ascending
  std::vector<qsizetype> empty_;  // document positions of the soft breaks inside a word, ascending
  std::vector<qsizetype> joins_;  // document positions of LF breaks right after a lone CR, to be joined
  qsizetype shownLength_ = 0;     // the document's length as last seen, without its final break
  bool settingText_ = false;
};

}  // namespace km
