#pragma once
// Texts shown whole: where a control's text does not fit its rectangle at the
// pixel size its window gives it, it is drawn at the largest pixel size, up to
// that one, at which it fits. Never cut, never elided.

#include <QFont>
#include <QRect>
#include <QString>

class QMessageBox;
class QWidget;

namespace km {

// The room a label, push button, check box or radio button, or group box
// title has for its text, with the font it has now; an empty rectangle for
// any other control.
QRect textRoom(const QWidget& control);

// The text of such a control; empty for any other.
QString controlText(const QWidget& control);

// True when `text` in `font`, laid out as the control lays it out (several
// lines where it has them, word-wrapped where it wraps), fits `room`.
bool textFits(const QWidget& control, const QFont& font, const QString& text, const QRect& room);

// Gives `control` the largest pixel size, up to the one it was designed with
// (the size it had at its first fitting), at which its text fits; a control
// whose text fits keeps that size. Call it again after the text changed.
void fitText(QWidget& control);

// fitText for every label, button, check box and group box in `window`.
void fitTexts(QWidget& window);

// Widens a message box whose text is shorter than its caption, so that the
// window manager has room to show the caption whole in the title bar.
void keepCaptionWhole(QMessageBox& box);

}  // namespace km
