#pragma once
// The software-update window: fetches the published version text, reads the
// entries of this program, and shows whether a newer version exists (with
// its release notes, download and web-site buttons), that the running
// version is the latest, or that no information is available.
//
// Everything downloaded is shown as plain text, and an address from the
// version text is opened only as an absolute https address (a relative one
// is taken relative to the address of the version text). While a check
// waits for the server, no user input reaches any window of the program.
// At most one window exists; closing it destroys it.

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "ui/AnchoredLayout.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace km {

class UpdateConnection;

class wndwUpdateMe : public QWidget {
  Q_OBJECT

 public:
  // Builds the window (Layout, then CreateControls); the accessor below
  // shows it.
  explicit wndwUpdateMe(QWidget* parent = nullptr);
  ~wndwUpdateMe() override;

  void Layout();
  void CreateControls();
  void CreateControls0();

  // The controls, in creation (and tab) order, and the connection.
  QWidget* cnvsIconDisplay() const { return cnvsIconDisplay_; }
  QLabel* lblInfoBoldLine() const { return lblInfoBoldLine_; }
  QLabel* lblInfoWithVersionNumbers() const { return lblInfoWithVersionNumbers_; }
  QLabel* lblReleaseNotes() const { return lblReleaseNotes_; }
  QPlainTextEdit* txtDisplayReleaseNotes() const { return txtDisplayReleaseNotes_; }
  QPushButton* btnDownloadUpdate() const { return btnDownloadUpdate_; }
  QPushButton* btnGotoProductWebsite() const { return btnGotoProductWebsite_; }
  QPushButton* btnAskMeLater() const { return btnAskMeLater_; }
  QWidget* ProgressWheel1() const { return progressWheel1_; }
  UpdateConnection* MyConnection() const { return myConnection_; }

  // Runs one check with the application's name, its version text and the
  // address of the version text, and returns once the window shows the
  // outcome. Blank texts or an address without "/" change nothing.
  void Init(const QString& appName, const QString& appVersion, const QString& versionTextURL);

  // Encodes (`encode` true) or decodes a version text. A character the
  // scheme cannot carry gives a message box and the empty text.
  QString simpleEncryptText(const QString& text, bool encode);

  // The address that a press of the download or web-site button opens for
  // `address`: resolved against the version text's address, and only when
  // the result is an absolute https address; empty otherwise.
  QString AddressToOpen(const QString& address) const;

  void btnDownloadUpdate_Pressed(QPushButton* button);
  void btnGotoProductWebsite_Pressed(QPushButton* button);
  void btnAskMeLater_Pressed(QPushButton* button);

  // True while Init waits for the server.
  bool checking() const { return checking_; }

  // ---- The inputs and results of one check --------------------------------
  QString strInternalAppName;
  QString strInternalAppVersion;
  QString strInternalDownloadURL;
  int64_t intinternalAppVersion = 0;
  QString strInternalNewAppVersion;
  QString strInternalNewReleaseNotes;
  QString strInternalCompleteFile;
  QString strInternalNewWebsiteForProgram;
  QString strinternalNewDownloadURL;
  bool boolWarDasEineGueltigeDatei = false;

  // Tests see the scrambler's refusal here instead of a message box.
  std::function<void(const QString& text)> messageHook;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Fetches, descrambles and reads the version text; true when an entry of
  // this application is newer than the running version.
  bool GetVersionInformation();
  void showNewerVersion();
  void showNoNewerVersion();
  // Opens `address` (when AddressToOpen allows it) and closes the window;
  // without a web browser to open it the window stays and says so.
  void openAndClose(const QString& address);

  QWidget* cnvsIconDisplay_ = nullptr;
  QLabel* lblInfoBoldLine_ = nullptr;
  QLabel* lblInfoWithVersionNumbers_ = nullptr;
  QLabel* lblReleaseNotes_ = nullptr;
  QPlainTextEdit* txtDisplayReleaseNotes_ = nullptr;
  QPushButton* btnDownloadUpdate_ = nullptr;
  QPushButton* btnGotoProductWebsite_ = nullptr;
  QPushButton* btnAskMeLater_ = nullptr;
  QWidget* progressWheel1_ = nullptr;
  UpdateConnection* myConnection_ = nullptr;
  AnchoredLayout layout_;
  bool checking_ = false;
};

// The open update window, or a new one when none is open.
wndwUpdateMe& wndwUpdateMeInstance();

// The setting "UpdateCheckURL": the address of the version text; the maker's
// default when it is not set.
QString UpdateCheckURL();

}  // namespace km
