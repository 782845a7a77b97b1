#pragma once
// Whether every text of a window shows whole: for each visible label, push
// button, check box and group box title of the window itself, the text's
// width and height in the control's font, measured here, against the room
// the control gives it.

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include "ui/TextFit.h"

namespace km::test {

// One line per text that does not fit: window, control, text, sizes.
inline QStringList textsCutIn(QWidget& window) {
  QStringList cut;
  for (QWidget* control : window.findChildren<QWidget*>()) {
    if (control->window() != &window || !control->isVisibleTo(&window)) continue;
    const bool wanted =
        qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control) || qobject_cast<QGroupBox*>(control);
    const QString text = km::controlText(*control);
    if (!wanted || text.isEmpty()) continue;
    const QRect room = km::textRoom(*control);
    const auto* label = qobject_cast<QLabel*>(control);
    int flags = label ? 0 : Qt::TextShowMnemonic;
    if (label && label->wordWrap()) flags |= Qt::TextWordWrap;
    const QFontMetrics metrics(control->font());
    const QSize needed = metrics.boundingRect(QRect(0, 0, room.width(), 100000), flags, text).size();
    const bool title = qobject_cast<QGroupBox*>(control) != nullptr;
    const bool fits = needed.width() <= room.width() && (title || needed.height() <= room.height());
    if (!fits)
      cut << QStringLiteral("%1/%2 \"%3\" at %4 px needs %5x%6, has %7x%8")
                 .arg(window.objectName(), control->objectName(), text)
                 .arg(control->font().pixelSize())
                 .arg(needed.width())
                 .arg(needed.height())
                 .arg(room.width())
                 .arg(room.height());
  }
  return cut;
}

}  // namespace km::test
