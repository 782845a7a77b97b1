/*
 * Creates Qt controls under the given parent, which then owns them, and returns them without a
 * position or size, so the caller has to place them. Initial values are set before the pointer is
 * returned, so a handler connected afterwards isn't told of them. The palette functions change a
 * copy of an existing widget's palette and set it back, so colour roles they don't name stay as
 * they were.
 */
#include "ui/ControlFactory.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSlider>

namespace km {

QFont verdana12(bool bold) {
  // Starting from the application's font keeps its other attributes, such as italic.
  QFont font = QApplication::font();
  font.setFamilies({QStringLiteral("Verdana")});
  font.setPixelSize(12);
  font.setBold(bold);
  return font;
}

QFont systemFont(int pixelSize, bool bold) {
  QFont font = QApplication::font();
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

QSlider* newSlider(QWidget* parent, const QString& name, int value, int minimum, int maximum) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setObjectName(name);
  // The range has to come before the value, because QSlider clamps a value to its current range:
  // with the default 0 to 99, 150 would become 99.
  slider->setRange(minimum, maximum);
  slider->setValue(value);
  slider->setSingleStep(1);
  slider->setPageStep(5);
  slider->setTracking(true);  // the value changes while the thumb is dragged
  slider->setTickPosition(QSlider::NoTicks);
  return slider;
}

QLabel* newLabel(QWidget* parent, const QString& name, const QString& text, Qt::Alignment horizontal) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  // Without this, a text that looks like HTML would be rendered as rich text.
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setAlignment(horizontal | Qt::AlignVCenter);
  label->setWordWrap(false);
  label->setTextInteractionFlags(Qt::NoTextInteraction);
  return label;
}

QCheckBox* newCheckBox(QWidget* parent, const QString& name, const QString& caption, bool checked) {
  auto* box = new QCheckBox(parent);
  box->setObjectName(name);
  box->setText(caption);
  box->setFont(verdana12());
  box->setChecked(checked);
  return box;
}

QPushButton* newPushButton(QWidget* parent, const QString& name, const QString& caption, bool bold) {
  return newPushButton(parent, name, caption, verdana12(bold));
}

QPushButton* newPushButton(QWidget* parent, const QString& name, const QString& caption, const QFont& font) {
  auto* button = new QPushButton(parent);
  button->setObjectName(name);
  button->setText(caption);
  button->setFont(font);
  // In a dialog, push buttons start out auto-default, so Enter could press one.
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

QLineEdit* newTextField(QWidget* parent, const QString& name, bool readOnly) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setFrame(true);
  field->setReadOnly(readOnly);
  field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  return field;
}

QFrame* newSeparator(QWidget* parent, const QString& name, int width, int height) {
  auto* separator = new QFrame(parent);
  separator->setObjectName(name);
  // The size only picks the direction and isn't applied; equal sides give a vertical line.
  separator->setFrameShape(width > height ? QFrame::HLine : QFrame::VLine);
  separator->setFrameShadow(QFrame::Sunken);
  separator->setFocusPolicy(Qt::NoFocus);
  return separator;
}

void blackText(QWidget* control) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::WindowText, Qt::black);
  palette.setColor(QPalette::ButtonText, Qt::black);
  palette.setColor(QPalette::Text, Qt::black);
  control->setPalette(palette);
}

void blackOnWhite(QWidget* control, bool hideUnfocusedSelection) {
  QPalette palette = control->palette();
  palette.setColor(QPalette::Base, Qt::white);
  palette.setColor(QPalette::Text, Qt::black);
  if (hideUnfocusedSelection) {
    // Only the inactive colour group changes: its white highlight vanishes against the white base,
    // while the active highlight keeps its colour.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, Qt::white);
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::black);
  }
  control->setPalette(palette);
}

}  // namespace km
