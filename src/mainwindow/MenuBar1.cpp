#include "mainwindow/MenuBar1.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

#include "mainwindow/MainWindow.h"

namespace km {

namespace {

// A menu or item is made with its name, enabled, its caption and visible,
// then given its shortcut (none for the menus).
QMenu* newMenu(QWidget* parent, const QString& name, const QString& caption) {
  auto* menu = new QMenu(parent);
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(name);
  menu->setEnabled(true);
  menu->setTitle(caption);
  menu->menuAction()->setVisible(true);
  return menu;
}

QPointer<MenuBar1>& singleMenuBar() {
  static QPointer<MenuBar1> bar;
  return bar;
}

}  // namespace

MenuBar1::MenuBar1(QWidget* parent) : QMenuBar(parent) {
  setObjectName(QStringLiteral("MenuBar1"));
  // A menu bar of its own window, never merged into a desktop-wide one.
  setNativeMenuBar(false);
  Untitled0();
  Untitled1();
}

void MenuBar1::Untitled0() {
  addMenu(newMenu(this, QStringLiteral("QuitMenu"), QStringLiteral("&File")));
  // Each item goes to the menu found under the File menu's name.
  addItem(menuNamed(QStringLiteral("QuitMenu")), QStringLiteral("mnuOpen"), QStringLiteral("&Open session"),
          QStringLiteral("Ctrl+O"));
  addItem(menuNamed(QStringLiteral("QuitMenu")), QStringLiteral("FileClose"), QStringLiteral("&Close session"),
          QStringLiteral("Ctrl+W"));
  addSeparator(menuNamed(QStringLiteral("QuitMenu")), QStringLiteral("UntitledSeparator"));
  addItem(menuNamed(QStringLiteral("QuitMenu")), QStringLiteral("FileExportregions"), QStringLiteral("Write region&s"),
          QStringLiteral("Ctrl+S"));
  addSeparator(menuNamed(QStringLiteral("QuitMenu")), QStringLiteral("UntitledItem1"));
  QAction* quit = addItem(menuNamed(QStringLiteral("QuitMenu")), QStringLiteral("mnuQuit"), QStringLiteral("&Quit"),
                          QStringLiteral("Ctrl+Q"));
  quit->setMenuRole(QAction::QuitRole);
  connect(quit, &QAction::triggered, this, [this] {
    // The window that holds this bar, else whichever main window there is.
    if (auto* window = qobject_cast<MainWindow*>(this->window())) {
      window->close();
      return;
    }
    QuitThroughMainWindow();
  });
}

void MenuBar1::Untitled1() {
  addMenu(newMenu(this, QStringLiteral("AboutMenu"), QStringLiteral("&About")));
  addItem(menuNamed(QStringLiteral("AboutMenu")), QStringLiteral("HelpAbout"), QStringLiteral("&About"), QString());
  addItem(menuNamed(QStringLiteral("AboutMenu")), QStringLiteral("AboutCheckforUpdates"),
          QStringLiteral("Check for &Updates"), QString());
}

QMenu* MenuBar1::menuNamed(const QString& name) const { return findChild<QMenu*>(name, Qt::FindDirectChildrenOnly); }

QAction* MenuBar1::itemNamed(const QString& name) const {
  for (QMenu* menu : findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
    for (QAction* action : menu->actions())
      if (action->objectName() == name) return action;
  return nullptr;
}

QAction* MenuBar1::addItem(QMenu* menu, const QString& name, const QString& caption, const QString& shortcut) {
  auto* action = new QAction(menu);
  action->setObjectName(name);
  action->setEnabled(true);
  action->setText(caption);
  action->setVisible(true);
  // The shortcuts act while the window that holds the bar is active.
  if (!shortcut.isEmpty()) action->setShortcut(QKeySequence(shortcut, QKeySequence::PortableText));
  menu->addAction(action);
  return action;
}

QAction* MenuBar1::addSeparator(QMenu* menu, const QString& name) {
  QAction* separator = menu->addSeparator();
  // A separator is a line only; it carries no caption.
  separator->setObjectName(name);
  return separator;
}

MenuBar1& MenuBar1Instance() {
  QPointer<MenuBar1>& bar = singleMenuBar();
  if (!bar) bar = new MenuBar1();
  return *bar;
}

MenuBar1* MenuBar1ForWindow() {
  MenuBar1& single = MenuBar1Instance();
  if (!single.parentWidget()) return &single;
  return new MenuBar1();
}

void QuitThroughMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<MainWindow*>(widget)) {
      window->close();
      return;
    }
  }
  QCoreApplication::quit();
}

}  // namespace km
