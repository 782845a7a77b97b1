// The picture resources and the About window: its controls, placement,
// single instance, buttons and a screenshot for people to look at.

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "common/UrlCatcher.h"
#include "common/WindowTestMain.h"
#include "app/App.h"
#include "app/Pictures.h"
#include "app/dlgabout.h"

using km::AppInstance;
using km::dlgabout;
using km::dlgaboutInstance;
using km::test::UrlCatcher;

namespace {

// Counts visible windows only, as a closed one can stay in the list until its deferred deletion
// has run.
int aboutWindowsOpen() {
  int n = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<dlgabout*>(w) && w->isVisible()) ++n;
  return n;
}

// Closing only queues the window's deletion; the queue is run here at once instead of on return to
// the event loop. The reference is dead afterwards and must not be used.
void closeAndDelete(dlgabout& w) {
  w.close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// How many pixels of `rect` differ clearly from `background`.
int inkPixels(const QImage& img, const QRect& rect, QRgb background) {
  int n = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) {
      // The distance is summed over red, green and blue and has to exceed 60: a grey that is 20
      // darker in each channel still counts as background, one that is 21 darker as ink. The
      // rectangle must lie inside the image.
      const QRgb p = img.pixel(x, y);
      if (std::abs(qRed(p) - qRed(background)) + std::abs(qGreen(p) - qGreen(background)) +
              std::abs(qBlue(p) - qBlue(background)) >
          60)
        ++n;
    }
  return n;
}

}  // namespace

// Qt Test runs the test slots in the order declared here: initTestCase once at the start, cleanup
// after each test function and each data row, and placement once for each row of placement_data.
class AboutTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase();
  void cleanup();

  void picturesAreSharedAndSized();
  void pictureCacheRetriesUntilFound();
  void installedIconIsTheResource();

  void windowAndControls();
  void captionsFitTheirControls();
  void screenshot();
  void oneWindowAtATime();
  void returnClosesAndReopeningRunsOpenAgain();
  void webSiteButtonOpensTheSiteAndStaysOpen();
  void placement_data();
  void placement();
};

void AboutTest::initTestCase() {
  // What the main window's open handler builds for a final release.
  AppInstance().strAppNameAndVersion = QStringLiteral("Kerfmill 1.9.81");
}

void AboutTest::cleanup() {
  // A failed check leaves its test function at once, with the window still open. Such leftovers
  // are closed here so that the next test starts with a new window; their deletion waits for the
  // flush after the loop.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* about = qobject_cast<dlgabout*>(w)) about->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void AboutTest::picturesAreSharedAndSized() {
  struct Row {
    const char* name;
    const QPixmap* (*accessor)();
    QSize size;
  } rows[] = {{"fadelinear", km::fadelinear, {36, 18}},
              {"fadelinear2", km::fadelinear2, {36, 18}},
              {"imagevh", km::imagevh, {249, 177}},
              {"kerfmill_64x64", km::kerfmill_64x64, {64, 64}}};
  for (const Row& row : rows) {
    const QPixmap* first = row.accessor();
    QVERIFY2(first && !first->isNull(), row.name);
    QCOMPARE(first->size(), row.size);
    QCOMPARE(row.accessor(), first);  // the same picture every time
  }
  // The two fade icons are different pictures.
  QVERIFY(km::fadelinear()->toImage() != km::fadelinear2()->toImage());
}

void AboutTest::pictureCacheRetriesUntilFound() {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("late.png"));
  km::PictureCache cache(path);
  QCOMPARE(cache.get(), nullptr);
  QCOMPARE(cache.get(), nullptr);
  QCOMPARE(cache.reads(), 2);  // a missing file is tried again on every call

  QImage img(8, 4, QImage::Format_RGB32);
  img.fill(Qt::red);
  QVERIFY(img.save(path, "PNG"));
  const QPixmap* found = cache.get();
  QVERIFY(found);
  QCOMPARE(found->size(), QSize(8, 4));
  // With the file gone, another read could only fail, so the pointer must come from memory. The
  // count then stands at 3: two misses and one hit.
  QVERIFY(QFile::remove(path));
  QCOMPARE(cache.get(), found);  // once read, never read again
  QCOMPARE(cache.reads(), 3);
}

void AboutTest::installedIconIsTheResource() {
  // cmake --install copies this file as the desktop icon.
  const QImage installed(QStringLiteral(KERFMILL_SOURCE_DIR "/src/app/resources/kerfmill_64x64.png"));
  QVERIFY(!installed.isNull());
  // Both sides are converted to one format, since images of different formats may compare unequal
  // even when they look the same.
  QCOMPARE(installed.convertToFormat(QImage::Format_ARGB32),
           km::kerfmill_64x64()->toImage().convertToFormat(QImage::Format_ARGB32));
  QVERIFY(QApplication::windowIcon().availableSizes().contains(QSize(64, 64)));
}

void AboutTest::windowAndControls() {
  dlgabout& w = dlgaboutInstance();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));

  QCOMPARE(w.windowTitle(), QStringLiteral("About"));
  QCOMPARE(w.size(), QSize(289, 366));
  QCOMPARE(w.minimumSize(), QSize(289, 366));
  QCOMPARE(w.maximumSize(), QSize(289, 366));
  QVERIFY(!w.isModal());
  const Qt::WindowFlags flags = w.windowFlags();
  QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowFullscreenButtonHint));

  // Geometry is relative to the window: 20 + 249 = 269 leaves a margin of 20 on the right of the
  // 289 pixel width too. A text of {} is a null string and means that a label's text is not
  // compared.
  struct Row {
    QWidget* control;
    const char* name;
    const char* kind;
    QRect geometry;
    QString text;
  } rows[] = {
      {w.Canvas1(), "Canvas1", "QWidget", {20, 14, 64, 64}, {}},
      {w.StaticText1(), "StaticText1", "QLabel", {96, 16, 173, 58}, QStringLiteral("Kerfmill 1.9.81")},
      {w.StaticText3(),
       "StaticText3",
       "QLabel",
       {20, 90, 249, 35},
       QStringLiteral("Made by the Kerfmill developers\n2024")},
      {w.PushButton1(), "PushButton1", "QPushButton", {200, 324, 69, 22}, QStringLiteral("OK")},
      {w.PushButton2(), "PushButton2", "QPushButton", {20, 324, 160, 22}, QStringLiteral("kerfmill.example.org")},
      {w.ImageWell1(), "ImageWell1", "QLabel", {20, 135, 249, 177}, {}},
  };
  QWidget* previous = nullptr;
  for (const Row& row : rows) {
    QVERIFY2(row.control, row.name);
    QCOMPARE(row.control->objectName(), QString::fromLatin1(row.name));
    QVERIFY2(row.control->inherits(row.kind), row.name);
    QCOMPARE(row.control->geometry(), row.geometry);
    QCOMPARE(row.control->parentWidget(), &w);
    QVERIFY(row.control->isEnabled());
    // A child is visible only while its window is, which is why the window is shown before the
    // table is checked.
    QVERIFY(row.control->isVisible());
    QVERIFY(row.control->toolTip().isEmpty());
    if (auto* label = qobject_cast<QLabel*>(row.control); label && !row.text.isNull())
      QCOMPARE(label->text(), row.text);
    if (auto* button = qobject_cast<QPushButton*>(row.control)) QCOMPARE(button->text(), row.text);
    if (row.control != w.Canvas1() && row.control != w.ImageWell1()) QCOMPARE(row.control->font().pixelSize(), 12);
    // Children are made in the order of the table.
    if (previous) QVERIFY(w.children().indexOf(previous) < w.children().indexOf(row.control));
    previous = row.control;
  }
  QVERIFY(w.StaticText1()->font().bold());
  QVERIFY(!w.StaticText3()->font().bold());
  QVERIFY(w.StaticText1()->wordWrap());
  QCOMPARE(w.StaticText1()->palette().color(QPalette::WindowText), QColor(Qt::black));
  QCOMPARE(w.Canvas1()->focusPolicy(), Qt::NoFocus);
  QVERIFY(w.PushButton1()->isDefault());
  QVERIFY(!w.PushButton2()->isDefault());
  // Equal cache keys mean that the label shares the pixmap of the resource and does not merely
  // look the same.
  QVERIFY(w.ImageWell1()->pixmap().cacheKey() == km::imagevh()->cacheKey());
  // Tab order: "OK", then the web-site button.
  QCOMPARE(w.PushButton1()->nextInFocusChain(), w.PushButton2());
}

void AboutTest::captionsFitTheirControls() {
  dlgabout& w = dlgaboutInstance();
  for (QLabel* label : {w.StaticText1(), w.StaticText3()}) {
    // The rectangle has the label's width but a height of 1000, so wrapped text can grow downwards
    // and the height it needs can be held against the label's.
    const QRect needed =
        QFontMetrics(label->font())
            .boundingRect(QRect(0, 0, label->width(), 1000), Qt::TextWordWrap | Qt::AlignLeft, label->text());
    QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(), qPrintable(label->objectName()));
  }
  for (QPushButton* button : {w.PushButton1(), w.PushButton2()}) {
    const int needed = QFontMetrics(button->font()).horizontalAdvance(button->text()) + 12;  // frame and padding
    QVERIFY2(needed <= button->width(), qPrintable(button->text()));
  }
}

void AboutTest::screenshot() {
  dlgabout& w = dlgaboutInstance();
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  const QImage shot = w.grab().toImage();
  const QString out = qEnvironmentVariable("KERFMILL_TEST_OUTPUT", QDir::tempPath());
  QDir().mkpath(out);
  QVERIFY(shot.save(out + QStringLiteral("/about-window.png"), "PNG"));

  const QRgb background = w.palette().color(QPalette::Window).rgb();
  // The icon, the name, the credit line and the picture are drawn.
  QVERIFY(inkPixels(shot, QRect(20, 14, 64, 64), background) > 1000);
  QVERIFY(inkPixels(shot, QRect(96, 16, 173, 20), background) > 30);
  QVERIFY(inkPixels(shot, QRect(20, 90, 249, 35), background) > 60);
  // The picture ends at row 311 (135 + 177 - 1) and the buttons start at 324; the strip checked
  // next, rows 314 to 321, lies between them.
  QVERIFY(inkPixels(shot, QRect(20, 135, 249, 177), background) > 3000);
  // Nothing is drawn in the gap between the picture and the buttons.
  QCOMPARE(inkPixels(shot, QRect(20, 314, 249, 8), background), 0);
}

void AboutTest::oneWindowAtATime() {
  dlgabout& first = dlgaboutInstance();
  first.show();
  dlgabout& second = dlgaboutInstance();
  second.show();
  QCOMPARE(&second, &first);
  QCOMPARE(aboutWindowsOpen(), 1);
}

void AboutTest::returnClosesAndReopeningRunsOpenAgain() {
  // The QPointer turns null by itself when the window is deleted, which is how the test sees that
  // closing destroys the window and does not just hide it.
  QPointer<dlgabout> w = &dlgaboutInstance();
  w->show();
  QVERIFY(QTest::qWaitForWindowActive(w));
  // Return presses the default button, "OK", which closes the window.
  QTest::keyClick(w, Qt::Key_Return);
  QVERIFY(!w->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(w.isNull());

  // The next opening reads the name again: a new window, its open handler run.
  AppInstance().strAppNameAndVersion = QStringLiteral("Kerfmill 1.9.82 - Beta v3");
  dlgabout& again = dlgaboutInstance();
  // The window has not been shown here, so its text must have been set while dlgaboutInstance made
  // it.
  QCOMPARE(again.StaticText1()->text(), QStringLiteral("Kerfmill 1.9.82 - Beta v3"));
  closeAndDelete(again);  // the close button
  // The name is shared by all tests, and windowAndControls expects the one from initTestCase.
  AppInstance().strAppNameAndVersion = QStringLiteral("Kerfmill 1.9.81");
  QCOMPARE(aboutWindowsOpen(), 0);
}

void AboutTest::webSiteButtonOpensTheSiteAndStaysOpen() {
  UrlCatcher catcher;
  // While this handler is registered, Qt passes https addresses to the catcher and starts no
  // browser.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
  dlgabout& w = dlgaboutInstance();
  w.show();
  QTest::mouseClick(w.PushButton2(), Qt::LeftButton);
  // The handler is removed before the checks: a failed check returns at once and would leave Qt
  // with a pointer to the destroyed catcher.
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  QCOMPARE(catcher.opened, QList<QUrl>{QUrl(QString::fromLatin1(km::App::DefaultMakerSiteURL))});
  QVERIFY(w.isVisible());
  QCOMPARE(aboutWindowsOpen(), 1);
}

void AboutTest::placement_data() {
  QTest::addColumn<QRect>("owner");  // the parent window; empty: none
  QTest::addColumn<bool>("movedDown");
  QTest::newRow("centred on its parent") << QRect(40, 150, 700, 500) << false;
  // This parent ends above the screen: centring gives -700 + (500 - 366) / 2 = -633 if it has no
  // frame, so the window is moved down to the top of the available area. Its x stays centred.
  QTest::newRow("parent above the screen") << QRect(40, -700, 700, 500) << true;
  QTest::newRow("no parent") << QRect() << false;
}

void AboutTest::placement() {
  QFETCH(QRect, owner);
  QFETCH(bool, movedDown);
  QWidget parent;
  if (!owner.isNull()) {
    parent.setGeometry(owner);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
  }
  dlgabout& w = dlgaboutInstance(owner.isNull() ? nullptr : &parent);
  const QRect area = owner.isNull() ? QGuiApplication::primaryScreen()->availableGeometry() : parent.frameGeometry();
  const int availableTop = QGuiApplication::primaryScreen()->availableGeometry().top();
  // For the first row, a parent without a frame gives x = 40 + 411 / 2 = 245 in whole numbers and
  // y = 150 + 67 = 217.
  const QPoint centred(area.x() + (area.width() - 289) / 2, area.y() + (area.height() - 366) / 2);
  w.show();
  QVERIFY(QTest::qWaitForWindowExposed(&w));
  QCOMPARE(w.size(), QSize(289, 366));
  QCOMPARE(w.frameGeometry().x(), centred.x());
  QCOMPARE(w.frameGeometry().y(), movedDown ? availableTop : centred.y());
  // Closed while `parent` still exists, and so that the next row gets a window that is placed
  // anew.
  closeAndDelete(w);
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included below;
// without it the program would not link.
KERFMILL_APP_TEST_MAIN(AboutTest)
#include "AboutTest.moc"
