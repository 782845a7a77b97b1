#pragma once
// A failure told in a warning box over the window where it happened, which
// the program does not wait for: the handler that failed returns at once, and
// the box goes when it is closed.

class QString;
class QWidget;

namespace km {

// Opens a warning box with `text` and an OK button over `window`, captioned
// `caption` and named `objectName` (tests find it by that name).
void showWarning(QWidget& window, const QString& caption, const QString& text, const QString& objectName);

}  // namespace km
