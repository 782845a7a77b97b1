#pragma once
// Looks at a window's controls the way its layout tests describe them: the
// kind of control, its caption, its font, its alignment, its place in the
// window's content area, and the room its caption is drawn in, so that a test
// can check that every caption fits in the fonts at hand.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QScrollBar>
#include <QSlider>
#include <QString>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QToolButton>
#include <QWidget>
#include <optional>

#include "mainwindow/LineControl.h"
#include "ui/WaveformCanvas.h"

namespace km::test {

// "push button", "check box", "slider", "separator (horizontal)", ... ; "?"
// for a control of a kind no window of the program uses.
inline QString kindOf(const QWidget* w) {
  if (qobject_cast<const km::LineControl*>(w)) return QStringLiteral("line");
  if (qobject_cast<const km::WaveformCanvas*>(w)) return QStringLiteral("canvas");
  if (qobject_cast<const QGroupBox*>(w)) return QStringLiteral("group box");
  if (auto* s = qobject_cast<const QScrollBar*>(w))
    return s->orientation() == Qt::Horizontal ? QStringLiteral("scroll bar (horizontal)")
                                              : QStringLiteral("scroll bar (vertical)");
  if (auto* s = qobject_cast<const QSlider*>(w))
    return s->orientation() == Qt::Horizontal ? QStringLiteral("slider") : QStringLiteral("?");
  if (qobject_cast<const QLineEdit*>(w)) return QStringLiteral("text field");
  if (qobject_cast<const QProgressBar*>(w)) return QStringLiteral("progress bar");
  if (qobject_cast<const QLabel*>(w)) return QStringLiteral("label");
  if (qobject_cast<const QCheckBox*>(w)) return QStringLiteral("check box");
  if (qobject_cast<const QPushButton*>(w)) return QStringLiteral("push button");
  if (auto* b = qobject_cast<const QToolButton*>(w))
    return b->isCheckable() ? QStringLiteral("bevel button (toggle)") : QStringLiteral("?");
  if (auto* f = qobject_cast<const QFrame*>(w)) {
    if (f->frameShape() == QFrame::HLine) return QStringLiteral("separator (horizontal)");
    if (f->frameShape() == QFrame::VLine) return QStringLiteral("separator (vertical)");
  }
  return QStringLiteral("?");
}

// The text a control shows: a group box's title, a label's or a button's
// text, a text field's contents; empty for the others.
inline QString captionOf(const QWidget* w) {
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  return QString();
}

// "Verdana 12", "Verdana 12 bold", "System 12"; "System" for a control that
// keeps the application font; empty for the kinds that show no text.
inline QString fontOf(const QWidget* w) {
  const QString kind = kindOf(w);
  if (kind.startsWith(QStringLiteral("slider")) || kind.startsWith(QStringLiteral("scroll bar")) ||
      kind == QStringLiteral("canvas") || kind.startsWith(QStringLiteral("separator")) ||
      kind == QStringLiteral("line") || kind == QStringLiteral("progress bar"))
    return QString();
  if (!w->testAttribute(Qt::WA_SetFont)) return QStringLiteral("System");
  const QFont f = w->font();
  QString family = f.families().value(0, f.family());
  if (family == QApplication::font().family()) family = QStringLiteral("System");
  QString text = family + QLatin1Char(' ') + QString::number(f.pixelSize());
  if (f.bold()) text += QStringLiteral(" bold");
  return text;
}

// The horizontal alignment of a label's or a text field's text; 0 for the others.
inline int horizontalAlignmentOf(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return int(l->alignment() & Qt::AlignHorizontal_Mask);
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return int(e->alignment() & Qt::AlignHorizontal_Mask);
  return 0;
}

// A control's rectangle in the coordinates of `content` (a window's content
// area), whatever group box it sits in.
inline QRect placeIn(const QWidget* content, const QWidget* w) { return QRect(w->mapTo(content, QPoint()), w->size()); }

// Where a push button, check box, label or group box draws its caption, as
// its style lays it out; nothing for other kinds.
inline std::optional<QRect> captionRoom(const QWidget* w) {
  if (auto* b = qobject_cast<const QPushButton*>(w)) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    return b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
  }
  if (auto* c = qobject_cast<const QCheckBox*>(w)) {
    QStyleOptionButton opt;
    opt.initFrom(c);
    opt.text = c->text();
    return c->style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, c).intersected(c->rect());
  }
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->contentsRect();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) {
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    return g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g).intersected(g->rect());
  }
  return std::nullopt;
}

}  // namespace km::test
