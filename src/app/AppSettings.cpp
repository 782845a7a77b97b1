// The settings store: QSettings over an INI file in the XDG config folder.
// Keys are written lower-cased and read in that spelling or in the caller's
// (the lower-cased one first); values are stored as text. A store is opened for each request: QSettings shares the
// parsed file between instances and reads it again only when it changed.
//
// The settings file is used only when it is a regular file, or a link that
// leads to one (dotfile managers link settings files). Anything else (a FIFO,
// whose open would block, a device, a folder, a dangling link) counts as no
// settings: nothing is read, and nothing is written over it. Nor are the
// settings ever written over the loaded session file.

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <cerrno>
#include <optional>
#include <sys/stat.h>

#include "app/App.h"

namespace km {

namespace {

// The file of the loaded session, if one is loaded.
bool isLoadedSessionFile(const struct stat& file) {
  const App& app = AppInstance();
  const std::string path = app.loadedSessionPath ? app.loadedSessionPath() : std::string();
  if (path.empty()) return false;
  struct stat session {};
  return ::stat(path.c_str(), &session) == 0 && session.st_dev == file.st_dev && session.st_ino == file.st_ino;
}

// The file the settings are read from and written to: the settings path, or
// the regular file its links lead to, so that a save keeps the links. None
// when the path leads to anything but a regular file; `forWriting` also
// refuses the loaded session file. A path where nothing stands yet is
// readable (it reads as empty) and writable (the save makes it).
// True when the lock file a save takes beside `file` is a regular file or not
// there: opening anything else there (a FIFO) could block the save, and so
// the quit, for good.
bool lockFileUsable(const QString& file) {
  struct stat lock {};
  const QByteArray lockPath = QFile::encodeName(file + QStringLiteral(".lock"));
  return ::lstat(lockPath.constData(), &lock) != 0 || S_ISREG(lock.st_mode);
}

std::optional<QString> settingsFile(bool forWriting) {
  const QString path = App::SettingsFilePath();
  const QByteArray native = QFile::encodeName(path);
  struct stat entry {};
  if (::lstat(native.constData(), &entry) != 0) {
    if ((errno == ENOENT || errno == ENOTDIR) && (!forWriting || lockFileUsable(path))) return path;
    return std::nullopt;
  }
  struct stat target {};
  if (::stat(native.constData(), &target) != 0 || !S_ISREG(target.st_mode)) return std::nullopt;
  if (forWriting && isLoadedSessionFile(target)) return std::nullopt;
  const QString resolved = QFileInfo(path).canonicalFilePath();
  if (resolved.isEmpty()) return std::nullopt;
  if (forWriting && !lockFileUsable(resolved)) return std::nullopt;
  return resolved;
}

// Reads the flag's stored text: a whole decimal number above 0 is true, any
// other number false. An empty or unreadable text leaves the flag alone.
void readFlag(App& app, const char* key, bool& flag) {
  const QString text = app.LoadKeyUserDefaults(QString::fromLatin1(key)).trimmed();
  if (text.isEmpty()) return;
  bool ok = false;
  const qlonglong value = text.toLongLong(&ok, 10);
  if (!ok) return;
  flag = value > 0;
}

}  // namespace

QString App::SettingsFilePath() {
  // Looked up on every request, so that XDG_CONFIG_HOME moves the file.
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Kerfmill/Kerfmill.ini");
}

void App::SaveKeyUserDefaults(const QString& key, const QString& value) {
  const QString storedKey = key.toLower();
  if (storedKey.isEmpty()) return;
  // Settings that cannot be written are not saved, and not reported: they
  // are a convenience.
  const std::optional<QString> file = settingsFile(true);
  if (!file) return;
  QSettings store(*file, QSettings::IniFormat);
  store.setValue(storedKey, value);
  store.sync();
}

QString App::LoadKeyUserDefaults(const QString& key) {
  const QString storedKey = key.toLower();
  if (storedKey.isEmpty()) return {};
  const std::optional<QString> file = settingsFile(false);
  if (!file) return {};
  QSettings store(*file, QSettings::IniFormat);
  // A key written by hand as the documentation spells it ("UpdateCheckURL")
  // counts too; the lower-cased one that the program writes wins.
  const QVariant value = store.contains(storedKey) || !store.contains(key) ? store.value(storedKey) : store.value(key);
  // Only text counts; a list ("1, 2") or any other stored type is unreadable
  // and so counts as not set.
  if (value.typeId() != QMetaType::QString) return {};
  return value.toString();
}

void App::ReadRegistry() {
  readFlag(*this, "SoundOnOff", bolSoundOnOff);
  readFlag(*this, "XXLZoom", bolXXLZoom);
}

void App::WriteRegistry() {
  SaveKeyUserDefaults(QStringLiteral("SoundOnOff"), bolSoundOnOff ? QStringLiteral("1") : QStringLiteral("0"));
  SaveKeyUserDefaults(QStringLiteral("XXLZoom"), bolXXLZoom ? QStringLiteral("1") : QStringLiteral("0"));
}

QString App::LoopmereBundleID() {
  const QString id = LoadKeyUserDefaults(QStringLiteral("LoopmereBundleID")).trimmed();
  return id.isEmpty() ? QString::fromLatin1(DefaultLoopmereBundleID) : id;
}

QString App::MakerSiteURL() {
  const QString text = LoadKeyUserDefaults(QStringLiteral("MakerSiteURL")).trimmed();
  const QUrl url(text, QUrl::StrictMode);
  // Only an https address of a site's root page is opened.
  if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
      url.path() == QLatin1String("/") && !url.hasQuery() && !url.hasFragment() && url.userInfo().isEmpty())
    return text;
  return QString::fromLatin1(DefaultMakerSiteURL);
}

}  // namespace km
