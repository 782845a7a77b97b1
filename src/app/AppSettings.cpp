// The settings store: QSettings over an INI file in the XDG config folder.
// Keys are lower-cased, so the case of a key's name never matters; values are
// stored as text. A store is opened for each request: QSettings shares the
// parsed file between instances and reads it again only when it changed.

#include <QSettings>
#include <QStandardPaths>
#include <QUrl>
#include <QVariant>

#include "app/App.h"

namespace km {

namespace {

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
  QSettings store(SettingsFilePath(), QSettings::IniFormat);
  store.setValue(storedKey, value);
  // A failed write is not reported: the settings are a convenience.
  store.sync();
}

QString App::LoadKeyUserDefaults(const QString& key) {
  const QString storedKey = key.toLower();
  if (storedKey.isEmpty()) return {};
  QSettings store(SettingsFilePath(), QSettings::IniFormat);
  const QVariant value = store.value(storedKey);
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
