#include "naming/gui/NamesTextArea.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtEndian>
#include <algorithm>
#include <functional>
#include <utility>

#include "naming/Windows1252.h"

namespace km {

namespace {

// In the character format of a paragraph break (which its next block reports
// as its own character format) or of a line separator: true for a soft
// break, a paragraph break made only to show a long line in pieces. A soft break stands for a blank, unless
// kHeldBreakProperty says otherwise.
constexpr int kSoftBreakProperty = QTextFormat::UserProperty + 1;
// In the same format: the characters the break stands for, where they are not
// its default ("\n", or a blank for a soft break).
constexpr int kHeldBreakProperty = QTextFormat::UserProperty + 2;

// The clipboard format of a copy's exact characters (UTF-16, little-endian,
// two bytes a code unit), which a paste into a text area takes in place of
// the plain text.
QString heldTextFormat() { return QStringLiteral("application/x-kerfmill-names-text"); }

bool isLineEnd(QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); }

// `text` with each character that Windows-1252 cannot hold (a surrogate pair
// is one character, a lone surrogate one too) as the "?" that a save writes
// for it. Such characters include U+2028 and U+2029, which the document
// would show as line breaks, and U+FDD0 and U+FDD1, which it takes for the
// marks of its own frames and turns into paragraph breaks.
QString fittedToFile(QString text) {
  // Most texts hold nothing but ASCII and Latin-1 letters: those are passed
  // over in blocks, without a branch per character (and in 16-bit arithmetic
  // that the compiler does many characters at a time).
  const auto outside = [](char16_t c) -> char16_t {
    return (c >= 0x80) & (static_cast<char16_t>(c - 0xA0) > 0x5F);  // neither ASCII nor A0-FF
  };
  const auto* units = reinterpret_cast<const char16_t*>(text.utf16());
  const qsizetype size = text.size();
  qsizetype i = 0;
  for (constexpr qsizetype kBlock = 64; i + kBlock <= size; i += kBlock) {
    char16_t any = 0;
    for (qsizetype k = 0; k < kBlock; ++k) any |= outside(units[i + k]);
    if (any) break;
  }
  while (i < size && !outside(units[i])) ++i;
  if (i == size) return text;

  QString fitted;
  fitted.reserve(size);
  fitted.append(QStringView(text).left(i));
  for (; i < size; ++i) {
    const QChar c = text[i];
    if (!outside(c.unicode()) || inWindows1252(c.unicode())) {
      fitted.append(c);
      continue;
    }
    if (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) ++i;
    fitted.append(QLatin1Char('?'));
  }
  return fitted;
}

// Length of the line end that starts at `at`: 2 for "\r\n", else 1.
qsizetype lineEndLength(QStringView text, qsizetype at) {
  return text[at] == QLatin1Char('\r') && at + 1 < text.size() && text[at + 1] == QLatin1Char('\n') ? 2 : 1;
}

// What the paragraph break or line separator with character format `format`
// stands for.
QString heldBreak(const QTextCharFormat& format) {
  if (format.hasProperty(kHeldBreakProperty)) return format.stringProperty(kHeldBreakProperty);
  return format.boolProperty(kSoftBreakProperty) ? QStringLiteral(" ") : QStringLiteral("\n");
}

// The character format of a soft break: at a blank, or inside a word, where it
// stands for nothing.
const QTextCharFormat& softBreak(bool atBlank) {
  static const QTextCharFormat blank = [] {
    QTextCharFormat format;
    format.setProperty(kSoftBreakProperty, true);
    return format;
  }();
  static const QTextCharFormat inWord = [] {
    QTextCharFormat format = blank;
    format.setProperty(kHeldBreakProperty, QString());
    return format;
  }();
  return atBlank ? blank : inWord;
}

// The character format of a break that stands for `characters`.
QTextCharFormat heldAs(const QString& characters) {
  QTextCharFormat format;
  format.setProperty(kHeldBreakProperty, characters);
  return format;
}

// The character format of a line and of the line end `lineEnd` after it.
QTextCharFormat lineEndFormat(QStringView lineEnd) {
  static const QTextCharFormat lf, crlf = heldAs(QStringLiteral("\r\n")), cr = heldAs(QStringLiteral("\r"));
  if (lineEnd == u"\r\n") return crlf;
  if (lineEnd == u"\r") return cr;
  return lf;
}

// A held text as the document shows it. Each line end is a line separator
// (U+2028) inside a paragraph, or a paragraph break ("\n" here) where the
// paragraph has grown long, so that a list of one word a line takes few
// paragraphs; each soft break a paragraph break too. The characters come in
// runs of one character format, each line in the format of its line end, so
// that the formats of a file with one kind of line end are a single run.
struct ShownForm {
  QString shown;
  std::vector<std::pair<qsizetype, QTextCharFormat>> runs;  // each run's end in `shown`, ascending, and its format
  std::vector<qsizetype> wide;                              // positions of the breaks that stand for two characters
  std::vector<qsizetype> empty;                             // positions of the breaks that stand for none

  // Appends `text`, which holds no line end, in `format`.
  void append(QStringView text, const QTextCharFormat& format) {
    shown.append(text);
    paint(format);
  }
  // Appends a break that stands for `width` characters, in `format`.
  void appendBreak(QChar shownAs, qsizetype width, const QTextCharFormat& format) {
    if (width == 2) wide.push_back(shown.size());
    if (width == 0) empty.push_back(shown.size());
    shown.append(shownAs);
    paint(format);
  }
  // The characters up to the end of `shown` are in `format`.
  void paint(const QTextCharFormat& format) {
    if (!runs.empty() && runs.back().second == format) runs.back().first = shown.size();
    else if (runs.empty() || runs.back().first < shown.size()) runs.emplace_back(shown.size(), format);
  }
};

// Appends one line of held text, which holds no line end, in `format`, at the
// start of a paragraph. A line longer than kLongParagraph goes in pieces: a
// soft break about every half of that length, at the last blank before that
// point or else at the first blank after it (so later, after a longer word),
// and where no blank comes within kLongParagraph, inside the word. Returns
// the length of the last piece.
qsizetype appendLine(ShownForm& form, QStringView line, const QTextCharFormat& format) {
  const qsizetype step = NamesTextArea::kLongParagraph / 2;
  while (line.size() > NamesTextArea::kLongParagraph) {
    qsizetype blank = line.left(step + 1).lastIndexOf(QLatin1Char(' '));
    if (blank < 1) blank = line.left(NamesTextArea::kLongParagraph + 1).indexOf(QLatin1Char(' '), step + 1);
    if (blank >= 1) {
      form.append(line.left(blank), format);
      line = line.mid(blank + 1);
      form.appendBreak(QLatin1Char('\n'), 1, softBreak(true));
    } else {
      const qsizetype cut = line[step].isLowSurrogate() ? step + 1 : step;  // never inside a character
      form.append(line.left(cut), format);
      line = line.mid(cut);
      form.appendBreak(QLatin1Char('\n'), 0, softBreak(false));
    }
  }
  form.append(line, format);
  return line.size();
}

// Each line end is read as a load reads it: "\r\n" is one line end, and so
// is each other "\r" and "\n".
ShownForm shownForm(const QString& held) {
  ShownForm form;
  form.shown.reserve(held.size() + held.size() / (NamesTextArea::kLongParagraph / 2));
  const QStringView text(held);
  const qsizetype step = NamesTextArea::kLongParagraph / 2;
  qsizetype paragraph = 0;  // length of the paragraph shown so far
  QStringView before;       // the line end before the line, if any
  QTextCharFormat beforeFormat;
  for (qsizetype i = 0;;) {
    qsizetype end = i;
    while (end < text.size() && !isLineEnd(text[end])) ++end;
    const QStringView line = text.mid(i, end - i);
    const QStringView after = end < text.size() ? text.mid(end, lineEndLength(text, end)) : QStringView();
    if (!before.isNull()) {
      // A new paragraph once this one is half long, or where the line would
      // make it too long.
      const bool newParagraph = paragraph >= step || paragraph + 1 + line.size() > NamesTextArea::kLongParagraph;
      form.appendBreak(newParagraph ? QChar(QLatin1Char('\n')) : QChar(QChar::LineSeparator), before.size(),
                       beforeFormat);
      paragraph = newParagraph ? 0 : paragraph + 1;
    }
    // The last line takes the format before it, so that it adds no run.
    const QTextCharFormat format = !after.isNull()     ? lineEndFormat(after)
                                   : form.runs.empty() ? QTextCharFormat()
                                                       : form.runs.back().second;
    if (paragraph == 0) paragraph = appendLine(form, line, format);
    else {
      form.append(line, format);
      paragraph += line.size();
    }
    if (after.isNull()) return form;
    before = after;
    beforeFormat = format;
    i = end + after.size();
  }
}

}  // namespace

NamesTextArea::NamesTextArea(QWidget* parent) : QPlainTextEdit(parent) {
  connect(document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
    if (!settingText_) documentChanged(position, removed, added);
  });
  // Emitted once an edit is complete, with its step to undo recorded, so that
  // the document may change again here and the change join that step.
  connect(document(), &QTextDocument::contentsChanged, this, [this] {
    if (!settingText_ && !joins_.empty()) joinLineEnds();
  });
}

void NamesTextArea::setText(const QString& given) {
  const QString text = fittedToFile(given);
  if (text != text_ || shownLength_ != document()->characterCount() - 1) {
    const ShownForm form = shownForm(text);
    settingText_ = true;
    setPlainText(form.shown);
    // Formatting the text is part of setting it, not an edit to undo. The
    // runs cover the whole text, as the editor gives a new text the
    // character format at its cursor, which may be the one of a break that a
    // letter typed after it took on.
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    qsizetype runStart = 0;
    for (const auto& [runEnd, format] : form.runs) {
      cursor.setPosition(static_cast<int>(runStart));
      cursor.setPosition(static_cast<int>(runEnd), QTextCursor::KeepAnchor);
      cursor.setCharFormat(format);
      runStart = runEnd;
    }
    cursor.endEditBlock();
    document()->setUndoRedoEnabled(true);
    settingText_ = false;
    text_ = text;
    wide_ = form.wide;
    empty_ = form.empty;
    joins_.clear();
    shownLength_ = form.shown.size();
    moveCursor(QTextCursor::End);
  }
  if (textChange) textChange();
}

qsizetype NamesTextArea::heldIndex(qsizetype shown) const {
  return shown + (std::lower_bound(wide_.begin(), wide_.end(), shown) - wide_.begin()) -
         (std::lower_bound(empty_.begin(), empty_.end(), shown) - empty_.begin());
}

qsizetype NamesTextArea::nextShown(qsizetype shown) const {
  while (std::binary_search(empty_.begin(), empty_.end(), shown)) ++shown;
  return shown;
}

QString NamesTextArea::heldOfShown(qsizetype from, qsizetype count, QChar before, std::vector<qsizetype>& wide,
                                   std::vector<qsizetype>& empty, std::vector<qsizetype>& joins) const {
  const qsizetype end = from + count;
  QString held;
  held.reserve(count);
  auto appendBreak = [&](qsizetype at, const QTextCharFormat& format) {
    const QString characters = heldBreak(format);
    if (characters.size() == 2) wide.push_back(at);
    if (characters.isEmpty()) empty.push_back(at);
    if (characters == u"\n" && (held.isEmpty() ? before : held.back()) == QLatin1Char('\r')) joins.push_back(at);
    held.append(characters);
  };
  for (QTextBlock block = document()->findBlock(static_cast<int>(from)); block.isValid() && block.position() <= end;
       block = block.next()) {
    // A paragraph break reports its format as its next block's.
    if (block.position() - 1 >= from) appendBreak(block.position() - 1, block.charFormat());
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const qsizetype first = std::max<qsizetype>(fragment.position(), from);
      const qsizetype last = std::min<qsizetype>(fragment.position() + fragment.length(), end);
      if (first >= last) continue;
      const QString text = fragment.text();
      const QTextCharFormat format = fragment.charFormat();
      qsizetype piece = first;  // start of the characters not yet carried over
      for (qsizetype at = first; at < last; ++at) {
        if (text[at - fragment.position()] != QChar::LineSeparator) continue;
        held.append(QStringView(text).mid(piece - fragment.position(), at - piece));
        appendBreak(at, format);
        piece = at + 1;
      }
      held.append(QStringView(text).mid(piece - fragment.position(), last - piece));
    }
  }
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
    at = 0;  // an account that does not add up: read everything
    gone = shownLength_;
    come = length;
  }

  // Where the span lay in the held text, and what it holds now. The document
  // holds every character of the text, each break with what it stands for.
  const qsizetype from = heldIndex(at);
  const qsizetype to = heldIndex(at + gone);
  const QChar before = from > 0 ? text_[from - 1] : QChar();
  const QChar after = to < text_.size() ? text_[to] : QChar();
  std::vector<qsizetype> wide, empty, joins;
  const QString now = heldOfShown(at, come, before, wide, empty, joins);
  // The breaks of the span give way to those it holds now; those after it move.
  auto carryOver = [&](std::vector<qsizetype>& breaks, const std::vector<qsizetype>& spanBreaks) {
    const auto first = std::lower_bound(breaks.begin(), breaks.end(), at);
    const auto last = std::lower_bound(first, breaks.end(), at + gone);
    for (auto it = last; it != breaks.end(); ++it) *it += come - gone;
    breaks.insert(breaks.erase(first, last), spanBreaks.begin(), spanBreaks.end());
  };
  carryOver(wide_, wide);
  carryOver(empty_, empty);
  shownLength_ = length;
  if (QStringView(text_).mid(from, to - from) == now) return;  // a change of format only
  // A lone CR that now ends the span meets the LF after it. (An LF held at
  // the start of a shown character is a break of its own: a CR LF break
  // starts with its CR.)
  if ((now.isEmpty() ? before : now.back()) == QLatin1Char('\r') && after == QLatin1Char('\n'))
    joins.push_back(nextShown(at + come));
  text_.replace(from, to - from, now);
  joins_.insert(joins_.end(), joins.begin(), joins.end());
  if (textChange) textChange();
}

void NamesTextArea::joinLineEnds() {
  std::vector<qsizetype> joins;
  joins.swap(joins_);
  // From the last to the first, so that each join leaves the positions of
  // those before it as they were.
  std::sort(joins.begin(), joins.end(), std::greater<>());
  joins.erase(std::unique(joins.begin(), joins.end()), joins.end());
  auto isBreak = [this](qsizetype at) {
    const QChar c = document()->characterAt(static_cast<int>(at));
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
  };
  QTextCursor cursor(document());
  cursor.joinPreviousEditBlock();
  for (const qsizetype lf : joins) {
    qsizetype cr = lf - 1;  // the CR's break, before the soft breaks that stand for nothing
    while (cr >= 0 && std::binary_search(empty_.begin(), empty_.end(), cr)) --cr;
    if (cr < 0 || !isBreak(cr) || !isBreak(lf)) continue;
    // A paragraph break where the two breaks held one, so that no paragraph
    // grows longer.
    bool paragraph = false;
    for (qsizetype at = cr; at <= lf; ++at)
      paragraph = paragraph || document()->characterAt(static_cast<int>(at)) == QChar::ParagraphSeparator;
    cursor.setPosition(static_cast<int>(cr));
    cursor.setPosition(static_cast<int>(lf + 1), QTextCursor::KeepAnchor);
    if (paragraph) cursor.insertBlock(QTextBlockFormat(), lineEndFormat(u"\r\n"));
    else cursor.insertText(QString(QChar::LineSeparator), lineEndFormat(u"\r\n"));
  }
  cursor.endEditBlock();
}

QMimeData* NamesTextArea::createMimeDataFromSelection() const {
  const QTextCursor cursor = textCursor();
  const qsizetype start = cursor.selectionStart(), end = cursor.selectionEnd();
  const qsizetype heldStart = heldIndex(start);
  const QString held = text_.mid(heldStart, heldIndex(end) - heldStart);
  auto* copied = new QMimeData;
  // Other programs get the text as held too: its own line ends, its no-break
  // spaces, each soft break as what it stands for.
  copied->setText(held);
  QByteArray exact(held.size() * 2, Qt::Uninitialized);
  qToLittleEndian<char16_t>(held.utf16(), held.size(), exact.data());
  copied->setData(heldTextFormat(), exact);
  return copied;
}

void NamesTextArea::insertFromMimeData(const QMimeData* source) {
  if (!source) return;
  // A copy from a text area is inserted with its exact characters, any other
  // text as it comes, line ends included; in either, each character that the
  // file cannot hold comes in as "?". Either way the document shows it as it
  // shows a whole text, long lines split, no inserted break is marked as the
  // break of the paragraph it lands in, and the paste is one step to undo.
  // Exact characters of an odd number of bytes are no copy of ours: then the
  // plain text is taken, if any.
  QString text;
  const QByteArray exact = source->hasFormat(heldTextFormat()) ? source->data(heldTextFormat()) : QByteArray();
  if (!exact.isEmpty() && exact.size() % 2 == 0) {
    text.resize(exact.size() / 2);
    qFromLittleEndian<char16_t>(exact.constData(), text.size(), text.data());
  } else if (source->hasText()) {
    text = source->text();
  } else {
    return;
  }
  const ShownForm form = shownForm(fittedToFile(std::move(text)));
  QTextCursor cursor = textCursor();
  cursor.beginEditBlock();
  qsizetype runStart = 0;
  for (const auto& [runEnd, format] : form.runs) {
    const QStringView run = QStringView(form.shown).mid(runStart, runEnd - runStart);
    qsizetype piece = 0;
    for (qsizetype at; (at = run.indexOf(QLatin1Char('\n'), piece)) >= 0; piece = at + 1) {
      if (at > piece) cursor.insertText(run.mid(piece, at - piece).toString(), format);
      cursor.insertBlock(QTextBlockFormat(), format);
    }
    if (piece < run.size()) cursor.insertText(run.mid(piece).toString(), format);
    runStart = runEnd;
  }
  cursor.endEditBlock();
  setTextCursor(cursor);
  ensureCursorVisible();
}

bool NamesTextArea::deletionJoinsLineEnds(const QKeyEvent& event) const {
  // The two keys as the editor itself tells them. The held text has no
  // surrogates, so either key removes one character of the document.
  const QTextCursor cursor = textCursor();
  if (cursor.hasSelection()) return false;
  qsizetype gone = -1;
  if (event.key() == Qt::Key_Backspace && !(event.modifiers() & ~Qt::ShiftModifier)) gone = cursor.position() - 1;
  else if (event.matches(QKeySequence::Delete)) gone = cursor.position();
  if (gone < 0 || gone >= shownLength_) return false;
  const qsizetype before = heldIndex(gone), after = heldIndex(gone + 1);
  return before > 0 && text_[before - 1] == QLatin1Char('\r') && after < text_.size() &&
         text_[after] == QLatin1Char('\n');
}

void NamesTextArea::keyPressEvent(QKeyEvent* event) {
  QString key = event->text();
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) key = QStringLiteral("\r");
  if (keyDown && !key.isEmpty() && keyDown(key)) {
    event->accept();
    return;
  }
  // Qt keeps a lone Backspace or Delete as a step to undo that no later change
  // can join. Where one brings a lone CR before an LF, it goes in a step that
  // the join of the two can be part of.
  if (deletionJoinsLineEnds(*event)) {
    QTextCursor step(document());
    step.beginEditBlock();
    QPlainTextEdit::keyPressEvent(event);
    step.endEditBlock();
    return;
  }
  // A character that the file cannot hold is typed as the "?" it would be
  // saved as.
  const QString typed = fittedToFile(event->text());
  if (typed == event->text()) {
    QPlainTextEdit::keyPressEvent(event);
    return;
  }
  QKeyEvent fitted(event->type(), event->key(), event->modifiers(), event->nativeScanCode(), event->nativeVirtualKey(),
                   event->nativeModifiers(), typed, event->isAutoRepeat(), static_cast<quint16>(event->count()),
                   event->device());
  QPlainTextEdit::keyPressEvent(&fitted);
  event->setAccepted(fitted.isAccepted());
}

void NamesTextArea::inputMethodEvent(QInputMethodEvent* event) {
  const QString committed = fittedToFile(event->commitString());
  if (committed == event->commitString()) {
    QPlainTextEdit::inputMethodEvent(event);
    return;
  }
  QInputMethodEvent fitted(event->preeditString(), event->attributes());
  fitted.setCommitString(committed, event->replacementStart(), event->replacementLength());
  QPlainTextEdit::inputMethodEvent(&fitted);
  event->setAccepted(fitted.isAccepted());
}

}  // namespace km
