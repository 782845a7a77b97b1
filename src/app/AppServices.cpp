// The desktop services of the application object: finding the companion
// application, the system version text and child windows that follow their
// parent.

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QList>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QWidget>
#include <QWindow>

#include "app/App.h"
#include "app/DesktopEntry.h"

namespace km {

namespace {

App::SystemVersionSource& systemVersionSource() {
  static App::SystemVersionSource source;
  return source;
}

bool isExecutableFile(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.isExecutable();
}

// Moves the child windows of one parent by the parent's own moves. It lives
// as a child object of the parent, found again by its type.
class ChildWindowFollower : public QObject {
 public:
  explicit ChildWindowFollower(QWidget* parent) : QObject(parent), parent_(parent), lastPos_(parent->pos()) {
    setObjectName(QLatin1String(kName));
    parent->installEventFilter(this);
  }

  static ChildWindowFollower* of(QWidget* parent) {
    const auto found = parent->findChildren<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
    for (QObject* object : found)
      if (auto* follower = dynamic_cast<ChildWindowFollower*>(object)) return follower;
    return nullptr;
  }

  void add(QWidget* child) {
    for (const auto& c : children_)
      if (c == child) return;
    children_.append(child);
    lastPos_ = parent_->pos();
  }

  void remove(QWidget* child) {
    children_.removeIf([child](const QPointer<QWidget>& c) { return c.isNull() || c == child; });
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent_ && event->type() == QEvent::Move) {
      // The position is compared with the last one seen, so that a move
      // reported twice moves the children once.
      const QPoint pos = parent_->pos();
      const QPoint delta = pos - lastPos_;
      lastPos_ = pos;
      if (!delta.isNull()) {
        for (const auto& child : children_)
          if (child) child->move(child->pos() + delta);
      }
    }
    return false;
  }

 private:
  static constexpr const char* kName = "kerfmillChildWindowFollower";
  QWidget* parent_;
  QPoint lastPos_;
  QList<QPointer<QWidget>> children_;
};

}  // namespace

// ---- Companion lookup ----

FileRef App::HoleAppFolderItemAusBundleID(const QString& bundleID) {
  const QString id = bundleID.trimmed();
  if (id.isEmpty()) return {};
  if (QDir::isAbsolutePath(id)) return isExecutableFile(id) ? FileRef(QDir::cleanPath(id).toStdString()) : FileRef();
  const QString path = LocateDesktopEntry(id);
  if (path.isEmpty()) return {};
  const auto entry = DesktopEntry::read(path);
  if (!entry || !CommandForFolder(*entry, QDir::rootPath())) return {};
  return FileRef(path.toStdString());
}

LaunchCommand App::CompanionLaunchCommand(const FileRef& item, const QString& folder) {
  if (item.isNull()) return {};
  const QString path = QString::fromStdString(item.nativePath());
  if (path.endsWith(QLatin1String(".desktop"))) {
    const auto entry = DesktopEntry::read(path);
    if (!entry) return {};
    const auto command = CommandForFolder(*entry, folder);
    if (!command) return {};
    return {command->program, command->arguments};
  }
  if (!isExecutableFile(path)) return {};
  return {path, {folder}};
}

// ---- Window services ----

void App::DisableTabbingModeCocoa(QWidget* /*window*/) {
  // Qt's windows on Linux never join a tab group.
}

App::SystemVersionSource App::setSystemVersionSource(SystemVersionSource source) {
  SystemVersionSource previous = std::move(systemVersionSource());
  systemVersionSource() = std::move(source);
  return previous;
}

QString App::WelcheMacOSVersionIstDas() {
  const auto& source = systemVersionSource();
  const QString raw = source ? source() : QSysInfo::kernelVersion();
  // "6.1.0-18-amd64": the leading numbers joined by dots, at most three.
  static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
  const QRegularExpressionMatch match = pattern.match(raw);
  qulonglong numbers[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    bool ok = false;
    const qulonglong n = match.captured(i + 1).toULongLong(&ok);
    if (ok) numbers[i] = n;
  }
  return QStringLiteral("%1.%2.%3").arg(numbers[0]).arg(numbers[1]).arg(numbers[2]);
}

void App::VerbindeZweiFenster(QWidget* parent, QWidget* child) {
  if (!parent || !child) return;
  parent = parent->window();
  child = child->window();
  if (parent == child) return;

  if (child->windowType() != Qt::Tool) {
    // Changing the window type hides the window; put it back where it was.
    const bool wasVisible = child->isVisible();
    const QPoint pos = child->pos();
    child->setWindowFlags((child->windowFlags() & ~Qt::WindowType_Mask) | Qt::Tool);
    child->move(pos);
    if (wasVisible) {
      child->show();
      child->move(pos);  // again, now that the frame is known
    }
  }
  // Kept above the parent by the window manager.
  parent->winId();
  child->winId();
  if (child->windowHandle() && parent->windowHandle())
    child->windowHandle()->setTransientParent(parent->windowHandle());

  ChildWindowFollower* follower = ChildWindowFollower::of(parent);
  if (!follower) follower = new ChildWindowFollower(parent);
  follower->add(child);
}

void App::LoeseZweiFenster(QWidget* parent, QWidget* child) {
  if (!parent || !child) return;
  parent = parent->window();
  child = child->window();
  if (ChildWindowFollower* follower = ChildWindowFollower::of(parent)) follower->remove(child);
  if (child->windowHandle() && parent->windowHandle() &&
      child->windowHandle()->transientParent() == parent->windowHandle())
    child->windowHandle()->setTransientParent(nullptr);
}

QString App::ReplaceMacCMDWithCTRL(const QString& text) {
  if (text.isEmpty()) return {};
  QString out = text;
  return out.replace(QStringLiteral("CMD"), QStringLiteral("CTRL"));
}

}  // namespace km
