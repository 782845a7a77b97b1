#pragma once
// Web addresses shown in the desktop's web browser, the way "Browse" shows a
// folder in the file manager: when nothing could be started to show it, the
// user is told.

#include <QString>

class QUrl;
class QWidget;

namespace km {

// "Sorry, no web browser could be started to show the page."
QString noWebBrowserText();

// Hands `address` to the desktop's web browser. When no browser could be
// started, says so in a message box over `window`, which is not waited for,
// and returns false.
bool openInWebBrowser(const QUrl& address, QWidget& window);

}  // namespace km
