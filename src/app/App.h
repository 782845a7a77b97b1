#pragma once
// The application object: the program's version data, the flags that several
// windows share, the documents the program is started with, the two stored
// settings and the desktop services (companion lookup, system version, child
// windows). Exactly one exists; AppInstance() reaches it from everywhere.

#include <QApplication>
#include <QByteArrayList>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/FileRef.h"

class QWidget;

namespace km {

// A program and its arguments, started directly (never through a shell).
struct LaunchCommand {
  QString program;
  QStringList arguments;
  bool isNull() const { return program.isEmpty(); }
};

class App : public QApplication {
  Q_OBJECT

 public:
  // Sets the version data, the names the settings file is filed under and
  // the window icon. Only one App may exist.
  App(int& argc, char** argv);
  ~App() override;

  // ---- Version data (fixed at construction) ----
  const int64_t MajorVersion;
  const int64_t MinorVersion;
  const int64_t BugVersion;
  const int64_t NonReleaseVersion;
  const int64_t StageCode;    // 0 development, 1 alpha, 2 beta, 3 final
  const QString Version;      // "1.9.81"
  const QString PackageInfo;  // the product name
  const QString LongVersion;  // name, version and the maker's site host
  // The build instant, in the user's time zone.
  QDateTime BuildDateTime() const;

  // ---- Application flags ----
  bool bolHandleAIFFFormat = false;  // AIFF input accepted (set by the main window's open)
  bool bolXXLZoom = false;           // the "XXLZoom" setting
  bool bolSoundOnOff = false;        // the "SoundOnOff" setting (carried only)
  QString strAppNameAndVersion;      // built by the main window's open
  // The first existing, readable document handed to the program; null while
  // none came. Never cleared or replaced once set.
  FileRef commandlinefolderitem;
  // The first document handed to the program, whatever it is (missing, a
  // folder, a file of another kind); null while none came. Never cleared or
  // replaced once set. When the main window's open handler does not load it,
  // it says why.
  FileRef firstHandedDocument;
  // The preview window, respectively the zoom-start window, is open. The
  // windows hold these facts in the workspace they share; the main window
  // that owns it tells the application object where to read them.
  bool boolVisibledlgTestSession() const { return windowFacts.previewOpen && windowFacts.previewOpen(); }
  bool boolVisibledlgZoomStart() const { return windowFacts.zoomStartOpen && windowFacts.zoomStartOpen(); }
  struct WindowFacts {
    const void* owner = nullptr;  // the main window that set them
    std::function<bool()> previewOpen;
    std::function<bool()> zoomStartOpen;
  };
  WindowFacts windowFacts;

  // ---- Document events ----
  // The documents named on the command line: the arguments after the
  // program's name, Qt's own options taken out, as their bytes (a file's name
  // need not be valid UTF-8, and the program says so when it is not).
  const QByteArrayList& documentArguments() const { return documentArguments_; }
  // Raises the start-up events for the documents named on the command line:
  // Event_Open, then Event_OpenDocument for each (or Event_NewDocument when
  // there is none). main() queues this to run in the event loop.
  void RaiseStartEvents(const QByteArrayList& documents);
  // A command-line argument as a file reference: a file:// address becomes
  // its local path, any other address a null reference, and a path is made
  // absolute. The path keeps the bytes the argument gives, a file address's
  // percent-encoded ones included. An empty argument gives a null reference.
  static FileRef DocumentFromArgument(const QByteArray& argument);

  void Event_Open();
  // Remembers `item` when nothing was remembered yet and it exists and is
  // readable (and as the first handed document when none came before); then
  // shows the main window (creating it on first use).
  void Event_OpenDocument(const FileRef& item);
  void Event_NewDocument();
  // Shows the main window, creating it on first use; set by the program's
  // start (the main window registers itself here, so the application object
  // needs no window of its own).
  std::function<void()> showMainWindow;
  // Brings the shown main window to the front (a document handed over by a
  // second start), and the path of the session it has loaded (empty when
  // none), which the settings are never written over. Set with showMainWindow.
  std::function<void()> raiseMainWindow;
  std::function<std::string()> loadedSessionPath;

  // ---- Settings store (QSettings, INI, under the XDG config folder) ----
  // Loads "SoundOnOff" and "XXLZoom" into their flags; a missing, empty or
  // unreadable value leaves its flag as it is.
  void ReadRegistry();
  // Saves both flags as "1" or "0".
  void WriteRegistry();
  // Stores `value` under the lower-cased key and writes the file at once;
  // an empty key writes nothing. Nothing is written when the settings file
  // leads to anything but a regular file, or to the loaded session file.
  void SaveKeyUserDefaults(const QString& key, const QString& value);
  // The text stored under the lower-cased key; empty when there is none,
  // when the stored value is no text, or when the settings file leads to
  // anything but a regular file (it is never opened then).
  QString LoadKeyUserDefaults(const QString& key);
  // The settings file: <XDG config folder>/Kerfmill/Kerfmill.ini. A link
  // there is followed to the regular file it leads to.
  static QString SettingsFilePath();

  // The setting "LoopmereBundleID": the companion's desktop entry id (or an
  // absolute executable path). Defaults to DefaultLoopmereBundleID.
  QString LoopmereBundleID();
  // The setting "MakerSiteURL": the maker's web site, an https address of
  // the site's root page. Anything else gives DefaultMakerSiteURL.
  QString MakerSiteURL();
  static const char* const DefaultLoopmereBundleID;
  static const char* const DefaultMakerSiteURL;

  // ---- Companion lookup and window services ----
  // The installed companion named by `bundleID`: a desktop entry id, looked
  // up in the XDG applications folders, whose Exec program can be found; or
  // an absolute path of an executable file. Null when there is none.
  FileRef HoleAppFolderItemAusBundleID(const QString& bundleID);
  // How to open `folder` in the companion that HoleAppFolderItemAusBundleID
  // returned. Null when `item` is no usable desktop entry or executable.
  LaunchCommand CompanionLaunchCommand(const FileRef& item, const QString& folder);
  // Windows never join tab groups here: nothing to do.
  void DisableTabbingModeCocoa(QWidget* window);
  // The running kernel's version as three numbers, "6.1.0"; a number that
  // cannot be read is 0.
  QString WelcheMacOSVersionIstDas();
  // Where the raw kernel version text comes from; tests replace it. An empty
  // function restores the real one. Returns the previous source.
  using SystemVersionSource = std::function<QString()>;
  static SystemVersionSource setSystemVersionSource(SystemVersionSource source);
  // Makes `child` a tool window kept above `parent` that moves by the same
  // offset whenever `parent` moves, and stays visible when it was.
  void VerbindeZweiFenster(QWidget* parent, QWidget* child);
  // Undoes VerbindeZweiFenster: `child` no longer follows `parent`.
  void LoeseZweiFenster(QWidget* parent, QWidget* child);
  // `text` with every "CMD" replaced by "CTRL".
  QString ReplaceMacCMDWithCTRL(const QString& text);

  // Catches what a handler throws, so that no exception crosses the event
  // loop: the user is told and the event counts as not handled.
  bool notify(QObject* receiver, QEvent* event) override;

 protected:
  bool event(QEvent* event) override;

 private:
  void ReportUnexpectedFailure(const QString& what);
  bool reporting_ = false;
  QByteArrayList documentArguments_;
};

// The single application object. Constructing the App makes it; calling this
// before that is a programming error and ends the program.
App& AppInstance();

}  // namespace km
