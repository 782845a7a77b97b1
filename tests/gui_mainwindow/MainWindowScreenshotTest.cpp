// Pictures of the main window as drawn offscreen, saved under
// $KERFMILL_TEST_OUTPUT for a look, and the pixels of the sunken frame around
// the waveform canvas.

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "mainwindow/MainWindow.h"

using km::MainWindow;

namespace {

QString outputPath(const QString& fileName) {
  QString dir = qEnvironmentVariable("KERFMILL_TEST_OUTPUT");
  if (dir.isEmpty()) dir = QDir::currentPath();
  QDir().mkpath(dir);
  return QDir(dir).filePath(fileName);
}

QRgb rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

}  // namespace

class MainWindowScreenshotTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void asBuilt();
  void everyControlShown();
  void tooltipWraps();
};

void MainWindowScreenshotTest::asBuilt() {
  MainWindow window;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QVERIFY(window.grab().save(outputPath(QStringLiteral("mainwindow.png"))));

  const QImage content = window.centralWidget()->grab().toImage();
  QCOMPARE(content.size(), QSize(694, 640));
  const QRgb gray = 0x808080, white = 0xFFFFFF;
  // Gray along the top (row 66, columns 28 to 666) and the left (column 28, rows 66 to 318).
  for (int x = 28; x <= 666; ++x) QCOMPARE(rgb(content, x, 66), gray);
  for (int y = 66; y <= 318; ++y) QCOMPARE(rgb(content, 28, y), gray);
  // White along the bottom, over the scroll bar's top row (row 319, columns 27
  // to 665), and the right (column 666, rows 67 to 319).
  for (int x = 27; x <= 665; ++x) QCOMPARE(rgb(content, x, 319), white);
  for (int y = 67; y <= 319; ++y) QCOMPARE(rgb(content, 666, y), white);
  // Column 665 lies inside the frame and is covered by no line.
  for (int y = 67; y <= 318; ++y) {
    QVERIFY(rgb(content, 665, y) != gray);
    QVERIFY(rgb(content, 665, y) != white);
  }
  // Nothing of the frame just outside it.
  QVERIFY(rgb(content, 27, 66) != gray);
  QVERIFY(rgb(content, 667, 66) != gray);
  QVERIFY(rgb(content, 666, 320) != white);
}

void MainWindowScreenshotTest::everyControlShown() {
  // The states the program reaches later, set here by hand so that the
  // picture shows every control: fade on, a busy operation, a status text.
  MainWindow window;
  window.EditField1->setText(QStringLiteral("/home/user/Recordings/Piano session C1-C7.wav"));
  window.StaticText1->setText(QStringLiteral("Building overview..."));
  window.StaticText2->setText(QStringLiteral("Threshold (-54.3 dB):"));
  window.ProgressBar1->setRange(0, 100);
  window.ProgressBar1->setValue(40);
  window.ProgressBar1->setVisible(true);
  window.PushButton5->setVisible(true);
  window.CheckBox1->setChecked(true);
  for (QWidget* w : std::initializer_list<QWidget*>{window.EditField2, window.EditField3, window.StaticText6,
                                                    window.StaticText7, window.BevelButton1})
    w->setEnabled(true);
  window.EditField3->setText(QStringLiteral("15"));
  window.EditField2->setText(QStringLiteral("2000"));
  window.PushButton8->setFont([&] {
    QFont f = window.PushButton8->font();
    f.setBold(true);
    return f;
  }());
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QVERIFY(window.grab().save(outputPath(QStringLiteral("mainwindow-all-controls.png"))));
}

void MainWindowScreenshotTest::tooltipWraps() {
  // The longest tooltip shows as a block of lines, not one line across the screen.
  MainWindow window;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  QPushButton* button = window.PushButton3;
  const QPoint local(10, 10);
  QHelpEvent help(QEvent::ToolTip, local, button->mapToGlobal(local));
  QApplication::sendEvent(button, &help);
  QLabel* tip = nullptr;
  QTRY_VERIFY_WITH_TIMEOUT(
      [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
          if (w->inherits("QTipLabel") && w->isVisible()) tip = qobject_cast<QLabel*>(w);
        return tip != nullptr;
      }(),
      2000);
  QVERIFY(tip->grab().save(outputPath(QStringLiteral("tooltip-write-regions.png"))));
  QVERIFY2(tip->width() < 700, qPrintable(QString::number(tip->width())));
  QVERIFY(tip->height() > 4 * tip->fontMetrics().height());
  QVERIFY(tip->text().contains(QStringLiteral("Write regions<br><br>Export all regions")));
}

QTEST_MAIN(MainWindowScreenshotTest)
#include "MainWindowScreenshotTest.moc"
