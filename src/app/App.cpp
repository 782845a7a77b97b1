#include "app/App.h"

#include <QDir>
#include <QFile>
#include <QFileOpenEvent>
#include <QIcon>
#include <QMessageBox>
#include <QUrl>
#include <exception>
#include <new>

#include "app/Pictures.h"
#include "update/Scrambler.h"

#ifndef KERFMILL_VERSION_MAJOR
#error "the build sets KERFMILL_VERSION_MAJOR, _MINOR and _PATCH from the project version"
#endif
#define KM_STR2(x) #x
#define KM_STR(x) KM_STR2(x)

namespace km {

namespace {

App* theApp = nullptr;

// The instant the program was built, fixed so that every build of one
// version reads the same: 2024-10-15 19:53:20 UTC.
constexpr qint64 kBuildSecondsSinceEpoch = 1729022000;

}  // namespace

const char* const App::DefaultLoopmereBundleID = "org.loopmere.Loopmere";
const char* const App::DefaultMakerSiteURL = scrambler::kDefaultMakerSiteURL.data();

App::App(int& argc, char** argv)
    : QApplication(argc, argv),
      MajorVersion(KERFMILL_VERSION_MAJOR),
      MinorVersion(KERFMILL_VERSION_MINOR),
      BugVersion(KERFMILL_VERSION_PATCH),
      NonReleaseVersion(0),
      StageCode(3),
      Version(QStringLiteral(
          KM_STR(KERFMILL_VERSION_MAJOR) "." KM_STR(KERFMILL_VERSION_MINOR) "." KM_STR(KERFMILL_VERSION_PATCH))),
      PackageInfo(QStringLiteral("Kerfmill")),
      LongVersion(
          QStringLiteral("Kerfmill %1, %2").arg(Version, QUrl(QString::fromLatin1(DefaultMakerSiteURL)).host())) {
  if (theApp) qFatal("Kerfmill: a second application object was made");
  theApp = this;
  setApplicationName(QStringLiteral("Kerfmill"));
  setOrganizationName(QStringLiteral("Kerfmill"));
  setApplicationVersion(Version);
  setDesktopFileName(QStringLiteral("kerfmill"));
  setWindowIcon(QIcon(ProductIconResourcePath()));
  // Qt has taken its own options out of the arguments by now.
  for (int i = 1; i < argc; ++i) documentArguments_ << QByteArray(argv[i]);
}

App::~App() {
  if (theApp == this) theApp = nullptr;
}

App& AppInstance() {
  if (!theApp) qFatal("Kerfmill: the application object is used before it was made");
  return *theApp;
}

QDateTime App::BuildDateTime() const { return QDateTime::fromSecsSinceEpoch(kBuildSecondsSinceEpoch); }

// ---- Document events ----

namespace {

// `path` made absolute in the working folder and cleaned of "." and ".."
// steps, byte for byte. Read as Latin-1, each byte is one character and comes
// back as it was; the cleaning looks at "/" and "." only.
FileRef absoluteDocument(const QByteArray& path) {
  const QByteArray absolute = path.startsWith('/') ? path : QFile::encodeName(QDir::currentPath()) + '/' + path;
  return FileRef(QDir::cleanPath(QString::fromLatin1(absolute)).toLatin1().toStdString());
}

}  // namespace

FileRef App::DocumentFromArgument(const QByteArray& argument) {
  if (argument.isEmpty()) return {};
  if (argument.left(5).compare("file:", Qt::CaseInsensitive) == 0) {
    const QUrl url(QString::fromUtf8(argument));
    if (!url.isValid() || !url.isLocalFile()) return {};
    // The local path as toLocalFile() gives it, but from the encoded path, so
    // that "%FF" stays the byte it names.
    QByteArray local = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (const QString host = url.host(); !host.isEmpty())
      local = "//" + host.toUtf8() + (local.isEmpty() || local.startsWith('/') ? "" : "/") + local;
    // "file:take.wav" names a file relative to the working folder, like a plain path.
    return local.isEmpty() ? FileRef() : absoluteDocument(local);
  }
  // Any other address (http:, smb: ...) names no local document.
  const qsizetype colon = argument.indexOf("://");
  if (colon > 0 && !argument.left(colon).contains('/')) return {};
  return absoluteDocument(argument);
}

void App::RaiseStartEvents(const QByteArrayList& documents) {
  Event_Open();
  if (documents.isEmpty()) {
    Event_NewDocument();
    return;
  }
  for (const QByteArray& document : documents) Event_OpenDocument(DocumentFromArgument(document));
}

void App::Event_Open() {
  // The windows do their start-up work in the main window's open handler.
}

void App::Event_OpenDocument(const FileRef& item) {
  // Remember the document first: the main window's open handler, which runs
  // when the window is first made below, loads it from there.
  if (!item.isNull() && item.exists() && item.isReadable() && commandlinefolderitem.isNull())
    commandlinefolderitem = item;
  if (!item.isNull() && firstHandedDocument.isNull()) firstHandedDocument = item;
  if (showMainWindow) showMainWindow();
}

void App::Event_NewDocument() {
  if (showMainWindow) showMainWindow();
}

bool App::event(QEvent* event) {
  if (event->type() == QEvent::FileOpen) {
    const auto* open = static_cast<QFileOpenEvent*>(event);
    const QString file = open->file();
    Event_OpenDocument(file.isEmpty() ? FileRef() : FileRef(file.toStdString()));
    return true;
  }
  return QApplication::event(event);
}

// ---- Exceptions never cross the event loop ----

bool App::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::bad_alloc&) {
    ReportUnexpectedFailure(QStringLiteral("Sorry, not enough memory."));
  } catch (const std::exception& e) {
    ReportUnexpectedFailure(QStringLiteral("Sorry, an unexpected error occurred: ") + QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ReportUnexpectedFailure(QStringLiteral("Sorry, an unexpected error occurred."));
  }
  return false;
}

void App::ReportUnexpectedFailure(const QString& what) {
  // A failure while the message itself is being put up is not reported again.
  if (reporting_) return;
  reporting_ = true;
  try {
    // Shown, not waited for: the handler that failed has already returned.
    // Nothing is undone here. A long operation took its Cancel button and
    // progress bar down as the exception left it (ProgressScope) and the
    // handler's busy guard has ended; anything else the handler changed
    // stays as it was left (only the load closes the session on a failure).
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Kerfmill"), what, QMessageBox::Ok);
    box->setObjectName(QStringLiteral("unexpectedFailureMessage"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
  } catch (...) {
  }
  reporting_ = false;
}

}  // namespace km
