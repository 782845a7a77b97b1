/*
 * Runs the check for a newer version and shows its outcome in a small window. Init stores what it
 * is given, shows the window and calls GetVersionInformation, which fetches the text, descrambles
 * it and copies the offer into the strInternal fields; from these, showNewerVersion or
 * showNoNewerVersion fills the controls. The fetch runs an event loop of its own, so checking_
 * guards that time against a second check and against closing. The buttons open an address from
 * the offer, resolved against the address of the version text, and close the window, which then
 * deletes itself.
 */
#include "update/gui/wndwUpdateMe.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include "app/App.h"
#include "ui/AnchoredLayout.h"
#include "ui/BusyGuard.h"
#include "ui/ControlFactory.h"
#include "ui/OneInstance.h"
#include "ui/ProductIcon.h"
#include "ui/ScreenPlacement.h"
#include "ui/TextFit.h"
#include "ui/ToolTips.h"
#include "ui/WebAddress.h"
#include "update/Scrambler.h"
#include "update/VersionNumber.h"
#include "update/VersionText.h"
#include "update/gui/UpdateConnection.h"

namespace km {

namespace {

constexpr int kDesignWidth = 620;
constexpr int kDesignHeight = 286;

QString lineEnd() { return QString::fromLatin1(kLineEnd.data(), static_cast<qsizetype>(kLineEnd.size())); }

QString waitingNotes() {
  return QStringLiteral("Please wait a moment. Information on any available updates is currently being downloaded...") +
         lineEnd() + lineEnd() + QStringLiteral("You need an active internet connection for this to work.");
}

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// An indeterminate spinner: twelve spokes, the brightest one going round
// while the wheel is shown.
class ProgressWheel : public QWidget {
 public:
  explicit ProgressWheel(QWidget* parent) : QWidget(parent) {
    // Twelve steps of 80 ms make one turn in just under a second. The ticks arrive during the
    // download because the connection waits in an event loop.
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
      step_ = (step_ + 1) % kSpokes;
      update();
    });
  }

 protected:
  void showEvent(QShowEvent*) override { timer_.start(); }
  void hideEvent(QHideEvent*) override { timer_.stop(); }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // In its 68 by 58 place the wheel gets an outer radius of 29 - 6 = 23; the margin leaves room
    // for the thick, rounded pen.
    const double outer = std::min(width(), height()) / 2.0 - 6;
    painter.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < kSpokes; ++i) {
      // The number of steps since spoke i was the brightest. With step_ 2, spoke 2 has age 0 and
      // full opacity 255, while spoke 3 has age 11 and 255 - 183 = 72. Adding kSpokes keeps the
      // remainder from going negative when i is above step_.
      const int age = (step_ - i + kSpokes) % kSpokes;
      painter.setPen(QPen(QColor(60, 60, 60, 255 - age * 200 / kSpokes), 3, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(QPointF(0, -outer * 0.45), QPointF(0, -outer));
      painter.rotate(360.0 / kSpokes);
    }
  }

 private:
  static constexpr int kSpokes = 12;
  QTimer timer_;
  int step_ = 0;
};

OneInstance<wndwUpdateMe> openUpdateWindow;

}  // namespace

wndwUpdateMe::wndwUpdateMe(QWidget* parent) : QWidget(parent) {
  Layout();
  CreateControls();
}

wndwUpdateMe::~wndwUpdateMe() {
  // Also covers a window that is destroyed without a close event. The connection has no QObject
  // parent, so it is deleted by hand, which ends its open connections.
  openUpdateWindow.forget(this);
  delete myConnection_;
}

void wndwUpdateMe::Layout() {
  setObjectName(QStringLiteral("wndwUpdateMe"));
  setWindowTitle(QStringLiteral("Software Update"));
  // An ordinary window with a close button only.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // An accepted close deletes the window, so code that calls close() should not rely on the window
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  resize(kDesignWidth, kDesignHeight);
  setMinimumSize(kDesignWidth, kDesignHeight);
  setMaximumSize(800, 400);
}

void wndwUpdateMe::CreateControls() { CreateControls0(); }

void wndwUpdateMe::CreateControls0() {
  cnvsIconDisplay_ = new ProductIcon(this);
  cnvsIconDisplay_->setObjectName(QStringLiteral("cnvsIconDisplay"));
  cnvsIconDisplay_->setFocusPolicy(Qt::NoFocus);

  const auto makeLabel = [this](const char* name, const QString& text, int pixelSize, bool bold) {
    // Plain text: downloaded text is never markup.
    QLabel* label = newLabel(this, QLatin1String(name), text, Qt::AlignLeft);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setFont(systemFont(pixelSize, bold));
    return label;
  };
  lblInfoBoldLine_ = makeLabel("lblInfoBoldLine", QStringLiteral("Please wait a moment."), 14, true);
  lblInfoWithVersionNumbers_ = makeLabel("lblInfoWithVersionNumbers", QString(), 11, false);
  lblReleaseNotes_ = makeLabel("lblReleaseNotes", QString(), 12, true);

  txtDisplayReleaseNotes_ = new QPlainTextEdit(this);
  txtDisplayReleaseNotes_->setObjectName(QStringLiteral("txtDisplayReleaseNotes"));
  blackOnWhite(txtDisplayReleaseNotes_, true);
  txtDisplayReleaseNotes_->setReadOnly(true);
  txtDisplayReleaseNotes_->setTabChangesFocus(true);
  txtDisplayReleaseNotes_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  txtDisplayReleaseNotes_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtDisplayReleaseNotes_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  txtDisplayReleaseNotes_->setFont(systemFont(12, false));
  txtDisplayReleaseNotes_->setPlainText(waitingNotes());

  const auto makeButton = [this](const char* name, const QString& caption) {
    QPushButton* button = newPushButton(this, QLatin1String(name), caption, systemFont(12, false));
    showTipUnbroken(button);  // tips name downloaded addresses: plain text, an address on one line
    return button;
  };
  btnDownloadUpdate_ = makeButton("btnDownloadUpdate", QStringLiteral("Download Update"));
  // This is a plain widget, not a QDialog, so Qt does not pass Return on to the default button;
  // keyPressEvent does that.
  btnDownloadUpdate_->setDefault(true);
  // Stays disabled until showNewerVersion has a download address to offer.
  btnDownloadUpdate_->setEnabled(false);
  connect(btnDownloadUpdate_, &QPushButton::clicked, this, [this] { btnDownloadUpdate_Pressed(btnDownloadUpdate_); });
  btnGotoProductWebsite_ = makeButton("btnGotoProductWebsite", QStringLiteral("Visit Product Website"));
  btnGotoProductWebsite_->setEnabled(false);
  connect(btnGotoProductWebsite_, &QPushButton::clicked, this,
          [this] { btnGotoProductWebsite_Pressed(btnGotoProductWebsite_); });
  btnAskMeLater_ = makeButton("btnAskMeLater", QStringLiteral("Close"));
  btnAskMeLater_->setToolTip(QStringLiteral("Close this window and do nothing..."));
  connect(btnAskMeLater_, &QPushButton::clicked, this, [this] { btnAskMeLater_Pressed(btnAskMeLater_); });

  // Made together with the controls, because showNoNewerVersion asks it for a status code even
  // when Init fetched nothing.
  myConnection_ = new UpdateConnection(this);

  progressWheel1_ = new ProgressWheel(this);
  progressWheel1_->setObjectName(QStringLiteral("ProgressWheel1"));
  progressWheel1_->setVisible(false);

  using L = AnchoredLayout;
  // The places below belong to a window of 620 by 286. The wide controls and the download button
  // end at x = 600 (110 + 490, 107 + 493, 455 + 145), which leaves 20 pixels at the right.
  layout_ = AnchoredLayout(QSize(kDesignWidth, kDesignHeight));
  layout_.add(cnvsIconDisplay_, {24, 24, 64, 64}, L::kLeftTop);
  layout_.add(lblInfoBoldLine_, {110, 16, 490, 20}, L::kLeftTopRight);
  layout_.add(lblInfoWithVersionNumbers_, {110, 40, 490, 20}, L::kLeftTopRight);
  layout_.add(lblReleaseNotes_, {110, 61, 490, 20}, L::kLeftTopRight);
  layout_.add(txtDisplayReleaseNotes_, {107, 84, 493, 150}, L::kAll);
  layout_.add(btnDownloadUpdate_, {455, 246, 145, 20}, L::kRightBottom);
  layout_.add(btnGotoProductWebsite_, {258, 246, 185, 20}, L::kRightBottom);
  layout_.add(btnAskMeLater_, {107, 246, 135, 20}, L::kLeftBottom);
  layout_.add(progressWheel1_, {20, 210, 68, 58}, L::kLeftBottom);
  // Places the controls now instead of waiting for the first resize event; the handler ignores its
  // argument, so null will do.
  resizeEvent(nullptr);
  fitTexts(*this);
}

void wndwUpdateMe::resizeEvent(QResizeEvent*) { layout_.place(size()); }

// ---- The check ---------------------------------------------------------------

void wndwUpdateMe::Init(const QString& appName, const QString& appVersion, const QString& versionTextURL) {
  // Cleared before the tests below: the connection may still hold status 200 from an earlier
  // check, and with this flag false showNoNewerVersion does not claim that the version is the
  // latest.
  boolWarDasEineGueltigeDatei = false;
  // The event loop inside the fetch can lead back here; a second request must not start while the
  // first is waited for.
  if (checking_) return;
  if (appName.trimmed().isEmpty() || appVersion.trimmed().isEmpty() || versionTextURL.trimmed().isEmpty() ||
      !versionTextURL.contains(QLatin1Char('/'))) {
    // Nothing to fetch: the wait ends at once, with the "not available" text.
    showNoNewerVersion();
    return;
  }
  show();
  raise();
  strInternalAppName = appName.trimmed();
  strInternalAppVersion = appVersion.trimmed();
  strInternalDownloadURL = versionTextURL.trimmed();
  intinternalAppVersion = GetIntegerAppVersion(strInternalAppVersion.toStdString());
  // Shown before the fetch, which returns only when it is over; both outcomes hide the wheel
  // again.
  progressWheel1_->setVisible(true);
  if (GetVersionInformation()) showNewerVersion();
  else showNoNewerVersion();
}

// True only when a newer version was found. False covers failed fetches as well as a current
// version; showNoNewerVersion tells these apart by the status code and
// boolWarDasEineGueltigeDatei. The results are cleared first, so that an early return leaves
// nothing from an earlier check.
bool wndwUpdateMe::GetVersionInformation() {
  boolWarDasEineGueltigeDatei = false;
  strInternalNewAppVersion.clear();
  strInternalNewReleaseNotes.clear();
  strinternalNewDownloadURL.clear();
  strInternalCompleteFile.clear();
  strInternalNewWebsiteForProgram.clear();
  // A running version without a usable number, such as "beta", reads as 0. It ends here, since
  // otherwise any entry with a number above 0 would look newer.
  if (strInternalAppName.trimmed().isEmpty() || strInternalAppVersion.trimmed().isEmpty() ||
      strInternalDownloadURL.trimmed().isEmpty() || !strInternalDownloadURL.contains(QLatin1Char('/')) ||
      intinternalAppVersion < 1)
    return false;

  QByteArray body;
  bool fetched = false;
  {
    // The wait: the window shows its wheel and nothing takes user input.
    BusyGuard::InputBlock blocker;
    // Must be true for the whole of Get: closeEvent and Init look at it when the event loop in
    // there calls them.
    checking_ = true;
    // Paints at once, so that the waiting text is visible before the request starts.
    repaint();
    fetched = myConnection_->Get(strInternalDownloadURL, body);
    checking_ = false;
  }
  if (!fetched) return false;

  // Runs after the input block has ended, because a refused text can open a message box that the
  // user must answer. Such a text comes back empty, holds no entry and so ends as "not available".
  strInternalCompleteFile = simpleEncryptText(QString::fromUtf8(body), false);
  const VersionOffer offer =
      ReadVersionText(strInternalCompleteFile.toStdString(), strInternalAppName.toStdString(), intinternalAppVersion);
  // Tells a real version text from some other page that was also answered with status 200.
  boolWarDasEineGueltigeDatei = offer.sawEntry;
  // Kept even when nothing is newer, as showNoNewerVersion offers the website too.
  strInternalNewWebsiteForProgram = fromStd(offer.website);
  if (offer.newer) {
    strInternalNewAppVersion = fromStd(offer.newAppVersion);
    strInternalNewReleaseNotes = fromStd(offer.releaseNotes);
    strinternalNewDownloadURL = fromStd(offer.downloadURL);
    return true;
  }
  strInternalCompleteFile.clear();
  return false;
}

void wndwUpdateMe::showNewerVersion() {
  lblReleaseNotes_->setText(QStringLiteral("Release Notes:"));
  lblInfoBoldLine_->setText(QStringLiteral("A new version of ") + strInternalAppName +
                            QStringLiteral(" is available!"));
  lblInfoWithVersionNumbers_->setText(strInternalAppName + QLatin1Char(' ') + strInternalNewAppVersion +
                                      QStringLiteral(" is now available - you have ") + strInternalAppVersion +
                                      QStringLiteral(". Would you like to download it now?"));
  // The notes are extended in place. GetVersionInformation has to refill them before this method
  // runs again, or the addresses would appear twice.
  strInternalNewReleaseNotes += lineEnd() + lineEnd();
  strInternalNewWebsiteForProgram = strInternalNewWebsiteForProgram.trimmed();
  btnGotoProductWebsite_->setEnabled(!strInternalNewWebsiteForProgram.isEmpty());
  if (!strInternalNewWebsiteForProgram.isEmpty()) {
    strInternalNewReleaseNotes += QStringLiteral("Product Website: ") + strInternalNewWebsiteForProgram + lineEnd();
    btnGotoProductWebsite_->setToolTip(QStringLiteral("Visit ") + strInternalNewWebsiteForProgram);
  }
  strinternalNewDownloadURL = strinternalNewDownloadURL.trimmed();
  btnDownloadUpdate_->setEnabled(!strinternalNewDownloadURL.isEmpty());
  if (!strinternalNewDownloadURL.isEmpty()) {
    // The address is also written into the notes, where it can still be read and copied if no
    // browser opens.
    strInternalNewReleaseNotes += QStringLiteral("Download URL: ") + strinternalNewDownloadURL + lineEnd();
    btnDownloadUpdate_->setToolTip(QStringLiteral("Download ") + strinternalNewDownloadURL);
  }
  txtDisplayReleaseNotes_->setPlainText(strInternalNewReleaseNotes);
  btnAskMeLater_->setText(QStringLiteral("Ask Me Later"));
  progressWheel1_->setVisible(false);
  fitTexts(*this);
}

void wndwUpdateMe::showNoNewerVersion() {
  lblReleaseNotes_->setText(QString());
  btnAskMeLater_->setText(QStringLiteral("Close"));
  QString headline, detail;
  // Both conditions are needed: an error page may come with another status, and a page with status
  // 200 may hold no entry for this application.
  if (myConnection_->HTTPStatusCode() == 200 && boolWarDasEineGueltigeDatei) {
    headline = QStringLiteral("You are using the latest version ") + strInternalAppVersion + QLatin1Char('.');
    detail = QStringLiteral("Thanks for checking, but unfortunately there is no newer version yet.") + lineEnd() +
             QStringLiteral(
                 "If you encounter any problems with the current version, please send me an email with "
                 "some details.");
    strInternalNewWebsiteForProgram = strInternalNewWebsiteForProgram.trimmed();
    btnGotoProductWebsite_->setEnabled(!strInternalNewWebsiteForProgram.isEmpty());
    if (!strInternalNewWebsiteForProgram.isEmpty())
      btnGotoProductWebsite_->setToolTip(QStringLiteral("Visit ") + strInternalNewWebsiteForProgram);
  } else {
    headline = QStringLiteral("There is currently no newer version or the service is not available.");
    detail = QStringLiteral("You need an active internet connection for this to work.");
  }
  // No further request follows from here, so connections kept open for reuse are closed now and
  // not only when the window goes.
  myConnection_->Disconnect();
  lblInfoBoldLine_->setText(headline);
  txtDisplayReleaseNotes_->setPlainText(headline + lineEnd() + detail);
  lblInfoBoldLine_->update();
  txtDisplayReleaseNotes_->viewport()->update();
  progressWheel1_->setVisible(false);
  fitTexts(*this);
}

// Converts by way of UTF-32, because the scheme's offsets depend on the position counted in code
// points; in UTF-16 a character outside the basic plane would count twice. An empty result can
// mean a refused text or an empty one, and the caller is not told which.
QString wndwUpdateMe::simpleEncryptText(const QString& text, bool encode) {
  const scrambler::Result result =
      scrambler::Convert(text.toStdU32String(), encode, AppInstance().MakerSiteURL().toStdU32String());
  if (!result.refused) return QString::fromStdU32String(result.text);
  const QString message = QStringLiteral(
      "Sorry, this text encoder / decoder is only suitable for simple text files. It is not suitable for binary "
      "files!");
  // A hook, when set, receives the message in place of the modal box, which would wait for an
  // answer.
  if (messageHook) messageHook(message);
  else QMessageBox::warning(this, windowTitle(), message);
  return {};
}

// ---- The buttons ---------------------------------------------------------------

QString wndwUpdateMe::AddressToOpen(const QString& address) const {
  const QUrl relative(address.trimmed(), QUrl::StrictMode);
  // An empty address would resolve to the version text's own address, so it is turned away first.
  if (address.trimmed().isEmpty() || !relative.isValid()) return {};
  const QUrl target = QUrl(strInternalDownloadURL, QUrl::StrictMode).resolved(relative);
  if (!target.isValid() || target.scheme() != QLatin1String("https") || target.host().isEmpty()) return {};
  return target.toString(QUrl::FullyEncoded);
}

void wndwUpdateMe::openAndClose(const QString& address) {
  if (!address.isEmpty()) {
    const QString target = AddressToOpen(address);
    // Without a browser to show the page the window stays, with the address
    // in its text, and says why nothing opened.
    if (!target.isEmpty() && !openInWebBrowser(QUrl(target, QUrl::StrictMode), *this)) return;
  }
  // Also reached when the address is empty or not usable: the window then closes without opening
  // anything.
  close();
}

void wndwUpdateMe::btnDownloadUpdate_Pressed(QPushButton*) { openAndClose(strinternalNewDownloadURL); }

void wndwUpdateMe::btnGotoProductWebsite_Pressed(QPushButton*) { openAndClose(strInternalNewWebsiteForProgram); }

void wndwUpdateMe::btnAskMeLater_Pressed(QPushButton*) { close(); }

// ---- Window events ---------------------------------------------------------------

void wndwUpdateMe::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // Return presses the default button, and only while it is enabled.
      if (btnDownloadUpdate_->isEnabled() && btnDownloadUpdate_->isVisible()) btnDownloadUpdate_->click();
      return;
    // Takes the same way as the Close button, so closeEvent can still refuse it during a check.
    case Qt::Key_Escape: btnAskMeLater_->click(); return;
    default: QWidget::keyPressEvent(event);
  }
}

void wndwUpdateMe::closeEvent(QCloseEvent* event) {
  // The check that runs inside Init needs its window until it returns.
  if (checking_) {
    // An ignored close leaves the window open, so it is not deleted while Init is still running in
    // it.
    event->ignore();
    return;
  }
  // Deletion follows only after the close. Forgetting the window here keeps wndwUpdateMeInstance
  // from handing out one that is about to go.
  openUpdateWindow.forget(this);
  QWidget::closeEvent(event);
}

// ---- Accessor and setting ----------------------------------------------------------

wndwUpdateMe& wndwUpdateMeInstance() {
  return openUpdateWindow.get(
      [] { return new wndwUpdateMe(); },
      [](wndwUpdateMe& made) {
        wndwUpdateMe* window = &made;
        // Centred on the screen of the frontmost window.
        QWidget* front = QApplication::activeWindow();
        QScreen* screen = front ? front->screen() : QGuiApplication::primaryScreen();
        if (screen) {
          const QRect area = screen->availableGeometry();
          // On an available area of 1920 by 1040 at the origin the centre is (959, 519), so a
          // window of 620 by 286 is given the corner (649, 376).
          moveInsideScreen(*window, area.center() - QPoint(window->width() / 2, window->height() / 2), front);
        }
        window->show();
      });
}

// The stored setting wins, and one of blanks only counts as unset. Nothing is checked here: Init
// wants a "/" in the address and the connection accepts only https. The default relies on the
// maker's address ending in "/".
QString UpdateCheckURL() {
  const QString stored = AppInstance().LoadKeyUserDefaults(QStringLiteral("UpdateCheckURL")).trimmed();
  if (!stored.isEmpty()) return stored;
  return QString::fromLatin1(App::DefaultMakerSiteURL) + QStringLiteral("resources/downloadversion.txt");
}

}  // namespace km
