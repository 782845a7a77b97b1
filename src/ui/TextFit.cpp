#include "ui/TextFit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStyle>
#include <QStyleOption>
#include <QVariant>

namespace km {

namespace {

// The pixel size a control was made with, kept at its first fitting.
constexpr char kDesignPixelSize[] = "kmDesignPixelSize";
constexpr int kSmallestPixelSize = 6;

int pixelSizeOf(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  return QFontInfo(font).pixelSize();
}

}  // namespace

QString controlText(const QWidget& control) {
  if (const auto* label = qobject_cast<const QLabel*>(&control)) return label->text();
  if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) return button->text();
  if (const auto* group = qobject_cast<const QGroupBox*>(&control)) return group->title();
  return {};
}

QRect textRoom(const QWidget& control) {
  QStyle* style = control.style();
  if (const auto* label = qobject_cast<const QLabel*>(&control)) {
    const int m = label->margin();
    return label->contentsRect().adjusted(m, m, -m, -m);
  }
  if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.features = button->isDefault() ? QStyleOptionButton::DefaultButton : QStyleOptionButton::None;
    if (button->isFlat()) option.features |= QStyleOptionButton::Flat;
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QRect room = style->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    // The icon, when there is one, goes before the text.
    if (!button->icon().isNull()) room.setLeft(room.left() + button->iconSize().width() + 4);
    return room;
  }
  if (const auto* box = qobject_cast<const QCheckBox*>(&control)) {
    QStyleOptionButton option;
    option.initFrom(box);
    option.text = box->text();
    return style->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
  }
  if (const auto* radio = qobject_cast<const QRadioButton*>(&control)) {
    QStyleOptionButton option;
    option.initFrom(radio);
    option.text = radio->text();
    return style->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
  }
  if (const auto* group = qobject_cast<const QGroupBox*>(&control)) {
    // The title sits on the frame's top edge, inset on both sides.
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = QString();
    option.subControls = QStyle::SC_GroupBoxFrame;
    const QRect frame = style->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, group);
    const int inset = style->pixelMetric(QStyle::PM_LayoutLeftMargin, nullptr, group);
    return QRect(frame.left() + inset, 0, frame.width() - 2 * inset, group->height());
  }
  return {};
}

bool textFits(const QWidget& control, const QFont& font, const QString& text, const QRect& room) {
  if (text.isEmpty()) return true;
  if (room.isEmpty()) return false;
  const QFontMetrics metrics(font);
  // Mnemonic markers take no room.
  const bool button = qobject_cast<const QAbstractButton*>(&control) || qobject_cast<const QGroupBox*>(&control);
  int flags = button ? Qt::TextShowMnemonic : 0;
  const auto* label = qobject_cast<const QLabel*>(&control);
  if (label && label->wordWrap()) flags |= Qt::TextWordWrap;
  const QRect needed = metrics.boundingRect(QRect(0, 0, room.width(), 1 << 20), flags, text);
  // A group box title needs its own height above the frame only.
  if (qobject_cast<const QGroupBox*>(&control)) return needed.width() <= room.width();
  return needed.width() <= room.width() && needed.height() <= room.height();
}

void fitText(QWidget& control) {
  const QString text = controlText(control);
  QFont font = control.font();
  QVariant design = control.property(kDesignPixelSize);
  if (!design.isValid()) {
    design = pixelSizeOf(font);
    control.setProperty(kDesignPixelSize, design);
  }
  const int largest = design.toInt();
  // A text that fits at the designed size keeps the font as it was made.
  QFont designed = font;
  if (pixelSizeOf(font) != largest) designed.setPixelSize(largest);
  if (textFits(control, designed, text, textRoom(control))) {
    if (designed != control.font()) control.setFont(designed);
    return;
  }
  int size = largest;
  for (; size > kSmallestPixelSize; --size) {
    font.setPixelSize(size);
    // The room of a push button or check box does not depend on its font.
    if (textFits(control, font, text, textRoom(control))) break;
  }
  font.setPixelSize(size);
  if (font != control.font()) control.setFont(font);
}

void fitTexts(QWidget& window) {
  const QList<QWidget*> controls = window.findChildren<QWidget*>();
  for (QWidget* control : controls) {
    // Only the window's own controls, not those of the windows it owns.
    if (control->window() != &window) continue;
    if (qobject_cast<QLabel*>(control) || qobject_cast<QAbstractButton*>(control) || qobject_cast<QGroupBox*>(control))
      fitText(*control);
  }
}

void keepCaptionWhole(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  // Title bars commonly use a bold face of the desktop's font, and keep room
  // for the window buttons beside the caption.
  QFont caption = box.font();
  caption.setBold(true);
  constexpr int kWindowButtons = 120;
  const int width = QFontMetrics(caption).horizontalAdvance(box.windowTitle()) + kWindowButtons;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

}  // namespace km
