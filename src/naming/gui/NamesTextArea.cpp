#include "naming/gui/NamesTextArea.h"

#include <QKeyEvent>
#include <QTextCursor>
#include <QTextDocument>

namespace km {

namespace {

bool isLineEnd(QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator; }

// Length of the line end that starts at `at`: 2 for "\r\n", else 1.
qsizetype lineEndLength(const QString& text, qsizetype at) {
  return text[at] == QLatin1Char('\r') && at + 1 < text.size() && text[at + 1] == QLatin1Char('\n') ? 2 : 1;
}

// The text as the document shows it: every line end one "\n".
QString shownText(const QString& text) {
  QString shown;
  shown.reserve(text.size());
  for (qsizetype i = 0; i < text.size();) {
    if (isLineEnd(text[i])) {
      shown.append(QLatin1Char('\n'));
      i += lineEndLength(text, i);
    } else {
      shown.append(text[i++]);
    }
  }
  return shown;
}

// Where the first `shownChars` characters of the shown text end in `text`.
qsizetype heldIndex(const QString& text, qsizetype shownChars) {
  qsizetype i = 0;
  for (qsizetype k = 0; k < shownChars && i < text.size(); ++k) i += isLineEnd(text[i]) ? lineEndLength(text, i) : 1;
  return i;
}

}  // namespace

NamesTextArea::NamesTextArea(QWidget* parent) : QPlainTextEdit(parent) {
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!settingText_) documentChanged();
  });
}

void NamesTextArea::setText(const QString& text) {
  text_ = text;
  shown_ = shownText(text);
  if (document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')) != shown_) {
    settingText_ = true;
    setPlainText(shown_);
    settingText_ = false;
    moveCursor(QTextCursor::End);
  }
  if (textChange) textChange();
}

void NamesTextArea::documentChanged() {
  const QString now = document()->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  if (now == shown_) return;  // a change of format only
  // The edit replaced the part between the unchanged start and the
  // unchanged end; everything outside it keeps its exact characters.
  const qsizetype most = std::min(now.size(), shown_.size());
  qsizetype head = 0;
  while (head < most && now[head] == shown_[head]) ++head;
  qsizetype tail = 0;
  while (tail < most - head && now[now.size() - 1 - tail] == shown_[shown_.size() - 1 - tail]) ++tail;
  const qsizetype from = heldIndex(text_, head);
  const qsizetype to = heldIndex(text_, shown_.size() - tail);
  text_ = text_.left(from) + now.mid(head, now.size() - head - tail) + text_.mid(to);
  shown_ = now;
  if (textChange) textChange();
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
