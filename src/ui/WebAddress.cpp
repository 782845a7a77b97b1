/*
 * Passes the address to the desktop and opens a warning box if that is refused. True means only
 * that the desktop took the request, not that the page loaded.
 */
#include "ui/WebAddress.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

#include "ui/WarningBox.h"

namespace km {

QString noWebBrowserText() { return QStringLiteral("Sorry, no web browser could be started to show the page."); }

bool openInWebBrowser(const QUrl& address, QWidget& window) {
  if (QDesktopServices::openUrl(address)) return true;
  showWarning(window, window.windowTitle(), noWebBrowserText(), QStringLiteral("noWebBrowserMessage"));
  return false;
}

}  // namespace km
