#pragma once
// Tooltips of the program's controls. A tip is plain text: a heading, an
// empty line, then the body (the body alone where there is no heading).

#include <QString>

class QWidget;

namespace km {

void setTip(QWidget* control, const QString& heading, const QString& body);
// The control's tip is shown as the plain text it is (also a downloaded text
// that looks like markup), wrapped at a readable width.
void showTipWrapped(QWidget* control);
// The control's tip is shown as the plain text it is, every line kept whole,
// for tips that name an address.
void showTipUnbroken(QWidget* control);
// setTip, then showTipWrapped.
void setWrappedTip(QWidget* control, const QString& heading, const QString& body);

}  // namespace km
