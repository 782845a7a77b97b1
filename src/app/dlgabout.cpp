/*
 * Builds a small fixed-size window and keeps it reachable through one accessor. The constructor
 * sets the window flags, creates the controls at fixed positions and fits their texts; Event_Open
 * then fills in the name and version and chooses the position. Application data comes from the
 * shared App object and the picture from the shared picture cache. Closing the window emits
 * finished, which clears the entry in the single-instance holder before Qt deletes the object.
 */
#include "app/dlgabout.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QUrl>

#include "app/App.h"
#include "ui/TextFit.h"
#include "ui/ScreenPlacement.h"
#include "app/Pictures.h"
#include "ui/ControlFactory.h"
#include "ui/OneInstance.h"
#include "ui/ProductIcon.h"
#include "ui/WebAddress.h"

namespace km {

namespace {

// "https://kerfmill.example.org/" -> "kerfmill.example.org": the part between
// the scheme and the final "/".
QString siteCaption(const QString& url) {
  QString caption = url;
  const qsizetype scheme = caption.indexOf(QLatin1String("://"));
  if (scheme >= 0) caption = caption.mid(scheme + 3);
  if (caption.endsWith(QLatin1Char('/'))) caption.chop(1);
  return caption;
}

OneInstance<dlgabout> openAboutWindow;

}  // namespace

dlgabout::dlgabout(QWidget* parent) : QDialog(parent) {
  Layout();
  CreateControls();
  fitTexts(*this);
  // A closed window is gone for the accessor at once, even before it is
  // deleted: the next About command makes a new one.
  connect(this, &QDialog::finished, this, [this] { openAboutWindow.forget(this); });
}

void dlgabout::Layout() {
  setObjectName(QStringLiteral("dlgabout"));
  setWindowTitle(QStringLiteral("About"));
  // A dialog with a close button only; it cannot be resized.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(289, 366);
  setModal(false);
  // Qt deletes the window on close, so it has to be allocated with new, as the accessor does.
  setAttribute(Qt::WA_DeleteOnClose);
}

void dlgabout::CreateControls() {
  canvas1_ = new ProductIcon(this);
  canvas1_->setObjectName(QStringLiteral("Canvas1"));
  canvas1_->setGeometry(20, 14, 64, 64);
  canvas1_->setFocusPolicy(Qt::NoFocus);

  staticText1_ = new QLabel(QStringLiteral("Kerfmill"), this);
  staticText1_->setObjectName(QStringLiteral("StaticText1"));
  staticText1_->setGeometry(96, 16, 173, 58);
  staticText1_->setWordWrap(true);
  staticText1_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  staticText1_->setTextInteractionFlags(Qt::NoTextInteraction);
  staticText1_->setTextFormat(Qt::PlainText);
  staticText1_->setFont(systemFont(12, true));
  blackText(staticText1_);

  staticText3_ = new QLabel(QStringLiteral("Made by the Kerfmill developers\n2024"), this);
  staticText3_->setObjectName(QStringLiteral("StaticText3"));
  staticText3_->setGeometry(20, 90, 249, 35);
  staticText3_->setWordWrap(true);
  staticText3_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  staticText3_->setTextInteractionFlags(Qt::NoTextInteraction);
  staticText3_->setTextFormat(Qt::PlainText);
  staticText3_->setFont(systemFont(12));
  blackText(staticText3_);

  pushButton1_ = new QPushButton(QStringLiteral("OK"), this);
  pushButton1_->setObjectName(QStringLiteral("PushButton1"));
  pushButton1_->setGeometry(200, 324, 69, 22);
  pushButton1_->setFont(systemFont(12));
  pushButton1_->setDefault(true);
  connect(pushButton1_, &QPushButton::clicked, this, [this] { PushButton1_Action(pushButton1_); });

  pushButton2_ = new QPushButton(siteCaption(AppInstance().MakerSiteURL()), this);
  pushButton2_->setObjectName(QStringLiteral("PushButton2"));
  pushButton2_->setGeometry(20, 324, 160, 22);
  pushButton2_->setFont(systemFont(12));
  // Keeps this button from becoming the default when it takes the focus, so that role stays with
  // OK.
  pushButton2_->setAutoDefault(false);
  connect(pushButton2_, &QPushButton::clicked, this, [this] { PushButton2_Action(pushButton2_); });

  imageWell1_ = new QLabel(this);
  imageWell1_->setObjectName(QStringLiteral("ImageWell1"));
  imageWell1_->setGeometry(20, 135, 249, 177);
  imageWell1_->setAlignment(Qt::AlignCenter);
  // The label keeps its own QPixmap, which shares the cached data; when the picture cannot be
  // read, the label stays empty.
  if (const QPixmap* picture = imagevh()) imageWell1_->setPixmap(*picture);
}

void dlgabout::Event_Open() {
  staticText1_->setText(AppInstance().strAppNameAndVersion);
  // The constructor fitted the earlier, shorter caption, so the new text needs its own fit.
  fitText(*staticText1_);

  // Centred on the parent window, or on the screen without one.
  QScreen* screen = QGuiApplication::primaryScreen();
  // The top-level window is used because a child widget's geometry is relative to its parent, not
  // to the screen.
  const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
  const QRect area = owner ? owner->frameGeometry() : (screen ? screen->availableGeometry() : QRect());
  // An owner frame at (100, 100) of 1000 x 800 gives (455, 317) for this 289 x 366 window. An
  // owner smaller than the window gives a negative offset, which moves it past the owner's edges.
  const QPoint centred(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
  // Inside the usable area of the main window's screen (never under a top
  // panel).
  moveInsideScreen(*this, centred, owner);
}

void dlgabout::PushButton1_Action(QPushButton*) { close(); }

void dlgabout::PushButton2_Action(QPushButton*) { openInWebBrowser(QUrl(AppInstance().MakerSiteURL()), *this); }

dlgabout& dlgaboutInstance(QWidget* parent) {
  return openAboutWindow.get(
      [&] {
        if (!parent) parent = QApplication::activeWindow();
        // A top-level parent owns the window and deletes it when it is destroyed itself; with no
        // active window either, the dialog has no parent and is centred on the primary screen.
        return new dlgabout(parent ? parent->window() : nullptr);
      },
      [](dlgabout& window) { window.Event_Open(); });
}

}  // namespace km
