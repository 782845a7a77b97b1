#pragma once
// Controls made the way the program's windows make them: fonts at pixel
// sizes, sliders, plain labels, check boxes, push buttons, text fields and
// separators, each with its object name. The windows make these controls
// here; controls of other kinds (lists, group boxes, text areas, the canvas)
// and the preview's own fonts are made in the window.

#include <QFont>
#include <QString>
#include <Qt>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QWidget;

namespace km {

// Verdana at 12 pixels, as push buttons, check boxes and group captions use
// it; where Verdana is missing, the font system picks its nearest match.
QFont verdana12(bool bold = false);
// The system font at a given pixel size, bold or not.
QFont systemFont(int pixelSize, bool bold = false);

// A horizontal slider with live tracking, line step 1 and page step 5.
QSlider* newSlider(QWidget* parent, const QString& name, int value, int minimum, int maximum);
// A single-line, plain-text, unselectable label in the system font.
QLabel* newLabel(QWidget* parent, const QString& name, const QString& text, Qt::Alignment horizontal);
// A check box in Verdana 12.
QCheckBox* newCheckBox(QWidget* parent, const QString& name, const QString& caption, bool checked);
// A push button in Verdana 12 that is never a default button.
QPushButton* newPushButton(QWidget* parent, const QString& name, const QString& caption, bool bold = false);
// The same in another font (the naming and the update window use the system
// font at 12 pixels).
QPushButton* newPushButton(QWidget* parent, const QString& name, const QString& caption, const QFont& font);
// A bordered single-line text field in the system font, left-aligned, with no
// length limit and no input mask.
QLineEdit* newTextField(QWidget* parent, const QString& name, bool readOnly);
// Black text (labels, buttons and fields alike).
void blackText(QWidget* control);
// A text area or field in black on white; with `hideUnfocusedSelection`, its
// selection shows only while it has the focus.
void blackOnWhite(QWidget* control, bool hideUnfocusedSelection = false);
// A sunken separator; wider than high is horizontal, else vertical.
QFrame* newSeparator(QWidget* parent, const QString& name, int width, int height);

}  // namespace km
