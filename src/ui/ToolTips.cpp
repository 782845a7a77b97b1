#include "ui/ToolTips.h"

#include <QApplication>
#include <QEvent>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

namespace km {

namespace {

class WrappedTips : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
      auto* control = static_cast<QWidget*>(watched);
      if (!control->toolTip().isEmpty()) {
        // As rich text the tip wraps at a readable width instead of running
        // across the screen; the text itself stays plain.
        QString html = control->toolTip().toHtmlEscaped();
        html.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                           QStringLiteral("<qt>") + html + QStringLiteral("</qt>"), control, QRect(),
                           control->toolTipDuration());
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void setTip(QWidget* control, const QString& heading, const QString& body) {
  control->setToolTip(heading.isEmpty() ? body : heading + QStringLiteral("\n\n") + body);
}

void showTipWrapped(QWidget* control) {
  static QPointer<WrappedTips> filter;
  if (!filter) filter = new WrappedTips(qApp);
  control->installEventFilter(filter);
}

void setWrappedTip(QWidget* control, const QString& heading, const QString& body) {
  setTip(control, heading, body);
  showTipWrapped(control);
}

}  // namespace km
