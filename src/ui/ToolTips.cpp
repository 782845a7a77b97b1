#include "ui/ToolTips.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QPointer>
#include <QTextDocument>
#include <QToolTip>
#include <QWidget>

namespace km {

namespace {

// Shows a control's tip as the plain text it is: wrapped at a readable width,
// or with every line kept whole (an address stays on one line).
class PlainTips : public QObject {
 public:
  PlainTips(bool wrap, QObject* parent) : QObject(parent), wrap_(wrap) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
      auto* control = static_cast<QWidget*>(watched);
      if (!control->toolTip().isEmpty()) {
        QString html;
        if (wrap_) {
          // As rich text the tip wraps at a readable width instead of running
          // across the screen; the text itself stays plain.
          html = control->toolTip().toHtmlEscaped();
          html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
          html = QStringLiteral("<qt>") + html + QStringLiteral("</qt>");
        } else {
          html = Qt::convertFromPlainText(control->toolTip(), Qt::WhiteSpaceNoWrap);
        }
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), html, control, QRect(),
                           control->toolTipDuration());
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool wrap_;
};

void installPlainTips(QWidget* control, bool wrap) {
  static QPointer<PlainTips> wrapped, unbroken;
  QPointer<PlainTips>& filter = wrap ? wrapped : unbroken;
  if (!filter) filter = new PlainTips(wrap, qApp);
  control->installEventFilter(filter);
}

}  // namespace

void setTip(QWidget* control, const QString& heading, const QString& body) {
  control->setToolTip(heading.isEmpty() ? body : heading + QStringLiteral("\n\n") + body);
}

void showTipWrapped(QWidget* control) { installPlainTips(control, true); }

void showTipUnbroken(QWidget* control) { installPlainTips(control, false); }

void setWrappedTip(QWidget* control, const QString& heading, const QString& body) {
  setTip(control, heading, body);
  showTipWrapped(control);
}

}  // namespace km
