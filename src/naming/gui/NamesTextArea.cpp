#include "naming/gui/NamesTextArea.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace km {

namespace {

// Marks a block whose preceding paragraph break stands for a blank.
constexpr int kSoftBreakProperty = QTextFormat::UserProperty + 1;

bool isLineEnd(QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator; }

// Length of the line end that starts at `at`: 2 for "\r\n", else 1.
qsizetype lineEndLength(const QString& text, qsizetype at) {
  return text[at] == QLatin1Char('\r') && at + 1 < text.size() && text[at + 1] == QLatin1Char('\n') ? 2 : 1;
}

// A held text as the document shows it: one "\n" per line end and per soft
// break, with the positions of both kinds of break that are no plain "\n".
struct ShownForm {
  QString shown;
  std::vector<qsizetype> crlf;  // breaks that stand for "\r\n"
  std::vector<qsizetype> soft;  // breaks that stand for a blank
};

// Splits every paragraph of `shown` longer than kLongParagraph at blanks, one
// break about every half of that length (later, after a longer word), and
// records where.
void splitLongParagraphs(ShownForm& form) {
  QString& shown = form.shown;
  const qsizetype step = NamesTextArea::kLongParagraph / 2;
  qsizetype start = 0;
  while (start <= shown.size()) {
    qsizetype end = shown.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = shown.size();
    while (end - start > NamesTextArea::kLongParagraph) {
      qsizetype blank = start + step;
      while (blank > start && shown[blank] != QLatin1Char(' ')) --blank;
      if (blank == start) {
        blank = shown.indexOf(QLatin1Char(' '), start + step + 1);
        if (blank < 0 || blank >= end) break;
      }
      shown[blank] = QLatin1Char('\n');
      form.soft.push_back(blank);
      start = blank + 1;
    }
    start = end + 1;
  }
}

ShownForm shownForm(const QString& held) {
  ShownForm form;
  form.shown.reserve(held.size());
  for (qsizetype i = 0; i < held.size();) {
    if (isLineEnd(held[i])) {
      const qsizetype length = lineEndLength(held, i);
      if (length == 2) form.crlf.push_back(form.shown.size());
      form.shown.append(QLatin1Char('\n'));
      i += length;
    } else {
      form.shown.append(held[i++]);
    }
  }
  splitLongParagraphs(form);
  return form;
}

QTextBlockFormat softBreakFormat() {
  QTextBlockFormat format;
  format.setProperty(kSoftBreakProperty, true);
  return format;
}

}  // namespace

NamesTextArea::NamesTextArea(QWidget* parent) : QPlainTextEdit(parent) {
  connect(document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
    if (!settingText_) documentChanged(position, removed, added);
  });
}

void NamesTextArea::setText(const QString& text) {
  if (text != text_ || shownLength_ != document()->characterCount() - 1) {
    ShownForm form = shownForm(text);
    settingText_ = true;
    setPlainText(form.shown);
    if (!form.soft.empty()) {
      // Marking the blocks is part of setting the text, not an edit to undo.
      document()->setUndoRedoEnabled(false);
      const QTextBlockFormat soft = softBreakFormat();
      for (const qsizetype at : form.soft)
        QTextCursor(document()->findBlock(static_cast<int>(at + 1))).setBlockFormat(soft);
      document()->setUndoRedoEnabled(true);
    }
    settingText_ = false;
    text_ = text;
    crlf_ = std::move(form.crlf);
    shownLength_ = form.shown.size();
    moveCursor(QTextCursor::End);
  }
  if (textChange) textChange();
}

qsizetype NamesTextArea::heldIndex(qsizetype shown) const {
  return shown + (std::lower_bound(crlf_.begin(), crlf_.end(), shown) - crlf_.begin());
}

bool NamesTextArea::isSoftBreak(qsizetype at) const {
  const QTextBlock next = document()->findBlock(static_cast<int>(at + 1));
  return next.isValid() && next.position() == at + 1 && next.blockFormat().boolProperty(kSoftBreakProperty);
}

QString NamesTextArea::heldOfShown(qsizetype from, qsizetype count) const {
  QTextCursor cursor(document());
  cursor.setPosition(static_cast<int>(from));
  cursor.setPosition(static_cast<int>(from + count), QTextCursor::KeepAnchor);
  QString held = cursor.selectedText();
  for (qsizetype i = 0; i < held.size(); ++i)
    if (held[i] == QChar::ParagraphSeparator) held[i] = isSoftBreak(from + i) ? QLatin1Char(' ') : QLatin1Char('\n');
  return held;
}

void NamesTextArea::documentChanged(int position, int removed, int added) {
  const qsizetype length = document()->characterCount() - 1;
  qsizetype at = position, gone = removed, come = added;
  // A change that reaches the end of the document also counts the break
  // after its last paragraph, on both sides.
  const qsizetype over = std::min(at + gone - shownLength_, at + come - length);
  if (over > 0) {
    gone -= over;
    come -= over;
  }
  if (at < 0 || gone < 0 || come < 0 || at + gone > shownLength_ || at + come > length ||
      shownLength_ - gone + come != length) {
    at = 0;  // an account that does not add up: compare everything
    gone = shownLength_;
    come = length;
  }

  // What the span holds now, and where it lay in the held text.
  const QString now = heldOfShown(at, come);
  const qsizetype from = heldIndex(at);
  const qsizetype to = heldIndex(at + gone);
  auto crlfAt = [this](qsizetype shown) { return std::binary_search(crlf_.begin(), crlf_.end(), shown); };
  // Whether the character `c` shown now stands where held text shows the
  // character at document position `shown`, held at `held`.
  auto same = [&](QChar c, qsizetype shown, qsizetype held) {
    if (crlfAt(shown)) return c == QLatin1Char('\n');
    const QChar was = text_[held];
    return was == c || (c == QLatin1Char('\n') && isLineEnd(was));
  };
  // The edit replaced the part between the unchanged start and the unchanged
  // end of the span; everything outside it keeps its exact characters.
  const qsizetype most = std::min(come, gone);
  qsizetype head = 0, heldHead = 0;
  while (head < most && same(now[head], at + head, from + heldHead)) {
    heldHead += crlfAt(at + head) ? 2 : 1;
    ++head;
  }
  qsizetype tail = 0, heldTail = 0;
  while (tail < most - head) {
    const qsizetype shown = at + gone - 1 - tail;
    const qsizetype width = crlfAt(shown) ? 2 : 1;
    if (!same(now[come - 1 - tail], shown, to - heldTail - width)) break;
    heldTail += width;
    ++tail;
  }
  shownLength_ = length;
  if (head + tail == come && head + tail == gone) return;  // a change of format only

  // No break that an edit makes stands for "\r\n"; those after the edit move.
  const qsizetype changeEnd = at + gone - tail;
  const auto first = std::lower_bound(crlf_.begin(), crlf_.end(), at + head);
  const auto last = std::lower_bound(first, crlf_.end(), changeEnd);
  const auto kept = crlf_.erase(first, last);
  for (auto it = kept; it != crlf_.end(); ++it) *it += come - gone;
  text_.replace(from + heldHead, (to - heldTail) - (from + heldHead), now.mid(head, come - tail - head));
  if (textChange) textChange();
}

QMimeData* NamesTextArea::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  const qsizetype start = cursor.selectionStart(), end = cursor.selectionEnd();
  // A selection across a soft break copies the blank it stands for.
  const QTextBlock first = document()->findBlock(static_cast<int>(start));
  const QTextBlock last = document()->findBlock(static_cast<int>(end));
  bool soft = false;
  for (QTextBlock b = first.next(); !soft && b.isValid() && b.blockNumber() <= last.blockNumber(); b = b.next())
    soft = b.position() <= end && b.blockFormat().boolProperty(kSoftBreakProperty);
  if (!soft) return QPlainTextEdit::createMimeDataFromSelection();
  auto* copied = new QMimeData;
  QString text = heldOfShown(start, end - start);
  text.replace(QChar::Nbsp, QLatin1Char(' '));  // as the editor's own copy gives it
  copied->setText(text);
  return copied;
}

void NamesTextArea::insertFromMimeData(const QMimeData* source) {
  if (!source || !source->hasText()) return;
  // Inserted as the document would show it as a whole text: each line end a
  // paragraph of its own (never marked as a blank, whatever paragraph it
  // lands in), long lines split at blanks. One step to undo.
  const ShownForm form = shownForm(source->text());
  QTextCursor cursor = textCursor();
  cursor.beginEditBlock();
  const QTextBlockFormat hard, soft = softBreakFormat();
  auto nextSoft = form.soft.begin();
  qsizetype piece = 0;
  for (qsizetype i = 0; i <= form.shown.size(); ++i) {
    if (i < form.shown.size() && form.shown[i] != QLatin1Char('\n')) continue;
    if (i > piece) cursor.insertText(form.shown.mid(piece, i - piece));
    if (i < form.shown.size()) {
      const bool isSoft = nextSoft != form.soft.end() && *nextSoft == i;
      if (isSoft) ++nextSoft;
      cursor.insertBlock(isSoft ? soft : hard);
    }
    piece = i + 1;
  }
  cursor.endEditBlock();
  setTextCursor(cursor);
  ensureCursorVisible();
}

void NamesTextArea::keyPressEvent(QKeyEvent* event) {
  QString key = event->text();
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) key = QStringLiteral("\r");
  if (keyDown && !key.isEmpty() && keyDown(key)) {
    event->accept();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

}  // namespace km
