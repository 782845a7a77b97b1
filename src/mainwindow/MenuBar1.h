#pragma once
// The program's menu bar: "&File" (open, close, write regions, quit) and
// "&About" (About, Check for Updates). Menus and items are found by their
// names (object names); the main window binds its handlers to the items by
// those names (MainWindow::AddMenuHandlers).
//
//   QuitMenu "&File":   mnuOpen "&Open session" Ctrl+O, FileClose "&Close session" Ctrl+W,
//                       UntitledSeparator, FileExportregions "Write region&s" Ctrl+S,
//                       UntitledItem1, mnuQuit "&Quit" Ctrl+Q
//   AboutMenu "&About": HelpAbout "&About", AboutCheckforUpdates "Check for &Updates"
//
// "&Quit" is the program's own quit: it closes the main window, whose close
// handler saves the settings and ends the program.

#include <QMenuBar>

class QAction;
class QMenu;

namespace km {

class MenuBar1 : public QMenuBar {
  Q_OBJECT
 public:
  // Builds the File menu, then the About menu.
  explicit MenuBar1(QWidget* parent = nullptr);

  void Untitled0();  // the File menu
  void Untitled1();  // the About menu

  // The menu or item of that name; null when there is none.
  QMenu* menuNamed(const QString& name) const;
  QAction* itemNamed(const QString& name) const;

 private:
  QAction* addItem(QMenu* menu, const QString& name, const QString& caption, const QString& shortcut);
  QAction* addSeparator(QMenu* menu, const QString& name);
};

// The single menu bar, built on the first call (at start-up, before any window).
MenuBar1& MenuBar1Instance();

// The menu bar for a new main window: the single instance while no window
// holds it, otherwise (only a test makes a second main window) a new one.
MenuBar1* MenuBar1ForWindow();

// Ends the program the way every quit does: through the main window's close,
// so that its close handler runs; without a main window the program just quits.
void QuitThroughMainWindow();

}  // namespace km
