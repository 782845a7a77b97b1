// The load-option boxes "Stereo>Mono", "24>16 bit" and "Normalize", which
// reload the session from its file with exactly the conversions checked, and
// the command buttons, "Write regions" with and without "Fade" above all.
// Every session here is a generated file with known notes (SessionFixture.h).

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/FileDialogs.h"
#include "common/WindowTestMain.h"
#include "app/App.h"
#include "app/dlgabout.h"
#include "common/ScopedEnv.h"
#include "gui_controls/SessionFixture.h"
#include "session/FileTypes.h"

using km::test::LoadedWindow;

namespace {

void click(QWidget* control) { QTest::mouseClick(control, Qt::LeftButton); }

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Channel 1 of frame `frame` of a 16-bit stereo WAV file with a 44-byte header.
int sample16(const std::vector<uint8_t>& wav, int64_t frame) {
  const auto at = static_cast<size_t>(44 + frame * 4);
  return static_cast<int16_t>(wav.at(at) | (wav.at(at + 1) << 8));
}
int64_t frames16(const std::vector<uint8_t>& wav) { return (static_cast<int64_t>(wav.size()) - 44) / 4; }

// A marker that shows whether a reload ran: the reload puts the threshold
// slider back to its default.
void markUntouched(km::MainWindow& w) { w.Slider1->setSliderPosition(800); }
bool reloaded(const km::MainWindow& w) { return w.Slider1->value() == 300; }

}  // namespace

class LoadOptionsTest : public QObject {
  Q_OBJECT

  km::test::TempDir dir_;
  std::string stereo16_, mono24_;

 private Q_SLOTS:
  void initTestCase() {
    // Channel 2 at a quarter of channel 1: the mix to mono is their mean.
    stereo16_ = dir_.write("stereo16.wav",
                           km::test::sessionWav(16, 2, km::test::standardNotes(), km::test::kStandardFrames, 0.25));
    mono24_ = dir_.write("mono24.wav", km::test::sessionWav(24, 1, km::test::standardNotes()));
  }

  void beforeAnySessionOnlyTheBoxChanges() {
    LoadedWindow f;
    int questions = 0;
    f.w.questionHook = [&](const QString&, const QString&) { return ++questions, true; };
    for (QCheckBox* box : {f.w.btnStereoToMono, f.w.btn24To16Bit, f.w.PushButton4}) {
      click(box);
      QVERIFY(box->isChecked());
      click(box);
      QVERIFY(!box->isChecked());
    }
    QCOMPARE(questions, 0);
    QVERIFY(!f.w.session.hasBuffer());
    // Checked before the load, applied by it.
    click(f.w.btnStereoToMono);
    QVERIFY(f.load(stereo16_));
    QCOMPARE(f.w.session.Channels, int64_t{1});
  }

  void stereoToMono() {
    LoadedWindow f;
    QVERIFY(f.load(stereo16_));
    QStringList asked;
    bool answer = false;
    f.w.questionHook = [&](const QString& text, const QString& title) {
      asked << text + QLatin1Char('|') + title;
      return answer;
    };
    const int64_t stereoBytes = f.w.session.bufferSize();
    QVERIFY(f.w.btnStereoToMono->isEnabled());
    QVERIFY(!f.w.btn24To16Bit->isEnabled());  // a 16-bit file
    f.w.ws.selection.setPreviewOpen(true);
    f.w.SelectedRegion(2);
    markUntouched(f.w);

    click(f.w.btnStereoToMono);  // reloads, mixed
    QVERIFY(reloaded(f.w));
    QCOMPARE(f.w.session.Channels, int64_t{1});
    QCOMPARE(f.w.session.bufferSize(), stereoBytes / 2);
    QVERIFY(f.w.session.convertiondone);
    QCOMPARE(f.w.session.LautestesSampleInSession, 10240.0);  // (16384 + 4096) / 2, measured afresh
    QCOMPARE(f.w.selecteditemnumber, int64_t{0});
    QCOMPARE(f.w.regions.count(), int64_t{5});
    QVERIFY(asked.isEmpty());

    // Unchecked, No: still mono, and the box says so again.
    markUntouched(f.w);
    click(f.w.btnStereoToMono);
    QCOMPARE(asked, QStringList{QStringLiteral("Reload session?|Reload session?")});
    QVERIFY(f.w.btnStereoToMono->isChecked());
    QCOMPARE(f.w.session.Channels, int64_t{1});
    QVERIFY(!reloaded(f.w));

    // Unchecked, Yes: the stereo file as it is.
    answer = true;
    click(f.w.btnStereoToMono);
    QCOMPARE(asked.size(), 2);
    QVERIFY(reloaded(f.w));
    QCOMPARE(f.w.session.Channels, int64_t{2});
    QCOMPARE(f.w.session.bufferSize(), stereoBytes);
    QVERIFY(!f.w.session.convertiondone);
    QCOMPARE(f.w.session.LautestesSampleInSession, 16384.0);

    // Unchecking unconverted data asks nothing and reloads nothing.
    click(f.w.btnStereoToMono);  // checked, mixed
    f.w.btnStereoToMono->setChecked(false);
    f.w.Einlesen(stereo16_, true);  // loaded unconverted with the box off
    markUntouched(f.w);
    f.w.btnStereoToMono->setChecked(true);
    click(f.w.btnStereoToMono);  // now unchecked by the user
    QCOMPARE(asked.size(), 2);
    QVERIFY(!reloaded(f.w));
  }

  void to16Bit() {
    LoadedWindow f;
    QVERIFY(f.load(mono24_));
    bool answer = true;
    f.w.questionHook = [&](const QString&, const QString&) { return answer; };
    QCOMPARE(f.w.session.BitDepth, int64_t{24});
    QVERIFY(f.w.btn24To16Bit->isEnabled());
    QVERIFY(!f.w.btnStereoToMono->isEnabled());  // a mono file
    markUntouched(f.w);

    click(f.w.btn24To16Bit);
    QVERIFY(reloaded(f.w));
    QCOMPARE(f.w.session.BitDepth, int64_t{16});
    QCOMPARE(f.w.session.bufferSize(), km::test::kStandardFrames * 2);
    QVERIFY(f.w.session.convertiondone);
    QCOMPARE(f.w.session.LautestesSampleInSession, 16384.0);

    // No: 16 bit stays and the box is checked again, as often as asked.
    answer = false;
    markUntouched(f.w);
    click(f.w.btn24To16Bit);
    QCOMPARE(f.w.session.BitDepth, int64_t{16});
    QVERIFY(f.w.btn24To16Bit->isChecked());
    click(f.w.btn24To16Bit);
    QVERIFY(!reloaded(f.w));
    QVERIFY(f.w.btn24To16Bit->isChecked());

    answer = true;
    click(f.w.btn24To16Bit);  // unchecked again, Yes
    QVERIFY(reloaded(f.w));
    QCOMPARE(f.w.session.BitDepth, int64_t{24});
    QCOMPARE(f.w.session.LautestesSampleInSession, 4194304.0);
  }

  // "Normalize" reloads whatever the headroom; the other boxes' conversions
  // stay applied when one box is unchecked with Yes.
  void normalizeAndCombinations() {
    LoadedWindow f;
    QVERIFY(f.load(stereo16_));
    f.w.questionHook = [](const QString&, const QString&) { return true; };
    QCOMPARE(f.w.PushButton4->text(), QStringLiteral("+6.02 dB"));
    markUntouched(f.w);

    click(f.w.PushButton4);
    QVERIFY(reloaded(f.w));
    QCOMPARE(f.w.session.LautestesSampleInSession, 32766.0);
    QCOMPARE(f.w.PushButton4->text(), QStringLiteral("Normalized."));
    QVERIFY(f.w.PushButton4->isEnabled());
    const auto* p = f.w.session.dataalsmemoryblockpointer;
    const int64_t noteFrame = 1500 * 48;  // inside note 1
    QCOMPARE(std::abs(static_cast<int16_t>(p[noteFrame * 4] | (p[noteFrame * 4 + 1] << 8))), 32766);

    click(f.w.btnStereoToMono);  // mixed and normalised
    QCOMPARE(f.w.session.Channels, int64_t{1});
    QCOMPARE(f.w.session.LautestesSampleInSession, 32766.0);

    click(f.w.PushButton4);  // unchecked, Yes: still mixed, no longer normalised
    QCOMPARE(f.w.session.Channels, int64_t{1});
    QCOMPARE(f.w.session.LautestesSampleInSession, 10240.0);
    QVERIFY(f.w.PushButton4->text().startsWith(QLatin1Char('+')));
  }

  // A normalised load leaves the peak of the normalised samples. Unchecking
  // "Normalize" with No keeps them, and the box checked; unchecked with Yes
  // and checked again, the file read afresh must be normalised by its own
  // peak, not by the stale one.
  void normalizeAgainAfterNoMeasuresTheFile() {
    LoadedWindow f;
    QVERIFY(f.load(stereo16_));
    click(f.w.PushButton4);
    QCOMPARE(f.w.session.LautestesSampleInSession, 32766.0);

    bool answer = false;
    f.w.questionHook = [&](const QString&, const QString&) { return answer; };
    click(f.w.PushButton4);  // unchecked, No: the normalised samples stay
    QVERIFY(f.w.PushButton4->isChecked());
    QCOMPARE(f.w.session.LautestesSampleInSession, 32766.0);
    answer = true;
    click(f.w.PushButton4);  // unchecked, Yes
    QCOMPARE(f.w.session.LautestesSampleInSession, 16384.0);

    click(f.w.PushButton4);  // checked again: a reload from the file
    QCOMPARE(f.w.session.LautestesSampleInSession, 32766.0);
    QCOMPARE(f.w.PushButton4->text(), QStringLiteral("Normalized."));
    const auto* p = f.w.session.dataalsmemoryblockpointer;
    const int64_t noteFrame = 1500 * 48;  // inside note 1
    QCOMPARE(std::abs(static_cast<int16_t>(p[noteFrame * 4] | (p[noteFrame * 4 + 1] << 8))), 32766);
  }

  // The same for a peak taken from converted samples: after "24>16 bit" the
  // peak is in 16-bit units. Unchecked with Yes, normalising the 24-bit file
  // read afresh by it would clip every note; the quiet note must stay a tenth
  // of the loud ones.
  void normalizeAfterAConversionKeptByNoMeasuresTheFile() {
    LoadedWindow f;
    QVERIFY(f.load(mono24_));
    click(f.w.btn24To16Bit);
    QCOMPARE(f.w.session.BitDepth, int64_t{16});
    f.w.questionHook = [](const QString&, const QString&) { return false; };
    click(f.w.btn24To16Bit);  // unchecked, No: the 16-bit samples and the box stay
    QVERIFY(f.w.btn24To16Bit->isChecked());
    f.w.questionHook = [](const QString&, const QString&) { return true; };
    f.w.btn24To16Bit->setChecked(false);
    // Unchecked by code: no reload, the 16-bit samples and their peak stay.

    click(f.w.PushButton4);  // a reload of the 24-bit file, normalised
    QCOMPARE(f.w.session.BitDepth, int64_t{24});
    QCOMPARE(f.w.PushButton4->text(), QStringLiteral("Normalized."));
    const auto* p = f.w.session.dataalsmemoryblockpointer;
    auto sample24 = [p](int64_t frame) {
      const auto at = static_cast<size_t>(frame * 3);
      const int32_t v = p[at] | (p[at + 1] << 8) | (p[at + 2] << 16);
      return std::abs(v >= 0x800000 ? v - 0x1000000 : v);
    };
    const int loud = sample24(1500 * 48), quiet = sample24(8000 * 48);
    QVERIFY2(loud > 8000000, qPrintable(QString::number(loud)));
    QVERIFY2(quiet > loud / 11 && quiet < loud / 9, qPrintable(QString::number(quiet)));
  }

  // A box unchecked and answered No is checked again, and what is written
  // is what it says: the region written afterwards is byte for byte the one
  // written with the conversion, not the unconverted one.
  void answeredNoKeepsTheBoxAndTheData_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("stereo");
    QTest::newRow("Stereo>Mono") << QStringLiteral("btnStereoToMono") << true;
    QTest::newRow("24>16 bit") << QStringLiteral("btn24To16Bit") << false;
    QTest::newRow("Normalize") << QStringLiteral("PushButton4") << true;
  }
  void answeredNoKeepsTheBoxAndTheData() {
    QFETCH(QString, box);
    QFETCH(bool, stereo);
    km::test::TempDir out;
    const std::string session = stereo ? out.write("take.wav", km::test::sessionWav(16, 2, km::test::standardNotes(),
                                                                                    km::test::kStandardFrames, 0.25))
                                       : out.write("take.wav", km::test::sessionWav(24, 1, km::test::standardNotes()));
    const std::string second = out.file("take_002.wav");
    LoadedWindow f;
    QVERIFY(f.load(session));
    auto* option = f.w.findChild<QCheckBox*>(box);
    QVERIFY(option);
    int asked = 0;
    f.w.questionHook = [&](const QString&, const QString&) { return ++asked, false; };
    click(f.w.PushButton3);
    const std::vector<uint8_t> unconverted = readFile(second);
    click(option);  // checked: converted
    QVERIFY(option->isChecked());
    click(f.w.PushButton3);
    const std::vector<uint8_t> converted = readFile(second);
    QVERIFY(converted != unconverted);

    click(option);  // unchecked, No
    QCOMPARE(asked, 1);
    QVERIFY(option->isChecked());
    click(f.w.PushButton3);
    QCOMPARE(f.w.StaticText1->text(), QStringLiteral("OK!"));
    QVERIFY(readFile(second) == converted);
  }

  // After a close the buffer is empty: switching a box reloads nothing, so
  // the three boxes stay enabled.
  void afterCloseNothingReloads() {
    LoadedWindow f;
    QVERIFY(f.load(stereo16_));
    click(f.w.PushButton4);
    f.w.CloseFile();
    int questions = 0;
    f.w.questionHook = [&](const QString&, const QString&) { return ++questions, true; };
    click(f.w.PushButton4);  // unchecked: convertiondone is still set from the closed session
    click(f.w.btnStereoToMono);
    QCOMPARE(questions, 0);
    QVERIFY(f.w.session.longfilename.empty());
    for (QCheckBox* box : {f.w.btnStereoToMono, f.w.btn24To16Bit, f.w.PushButton4}) QVERIFY(box->isEnabled());
  }

  // ---- "Write regions" -----------------------------------------------------

  void writeRegionsWithFade() {
    km::test::TempDir out;
    const std::string session = out.write("take.wav", km::test::sessionWav(16, 2, km::test::standardNotes()));
    LoadedWindow f;
    QVERIFY(f.load(session));
    const std::string first = out.file("take_001.wav");

    click(f.w.PushButton3);  // no fade
    QCOMPARE(f.w.StaticText1->text(), QStringLiteral("OK!"));
    for (const char* name : {"take_001.wav", "take_002.wav", "take_003.wav", "take_004.wav", "take_005.wav"})
      QVERIFY2(std::filesystem::exists(out.file(name)), name);
    QVERIFY(!std::filesystem::exists(out.file("take_006.wav")));
    std::vector<uint8_t> wav = readFile(first);
    QCOMPARE(std::abs(sample16(wav, 0)), 16384);
    QCOMPARE(std::abs(sample16(wav, 240)), 16384);
    const int64_t n = frames16(wav);
    QVERIFY(n >= 96000 && n <= 96000 + 96);  // note 1 and at most part of one quiet cell

    // "Fade" with 480 frames in and 960 out, linear.
    click(f.w.CheckBox1);
    f.w.EditField3->setText(QStringLiteral("480"));
    f.w.EditField2->setText(QStringLiteral(" 960"));
    click(f.w.PushButton3);
    QCOMPARE(f.w.StaticText1->text(), QStringLiteral("OK!"));
    wav = readFile(first);
    QCOMPARE(frames16(wav), n);
    QCOMPARE(sample16(wav, 0), 0);
    QCOMPARE(std::abs(sample16(wav, 240)), 8192);
    QCOMPARE(std::abs(sample16(wav, 479)), 16349);  // 16384 * 479 / 480, toward zero
    QCOMPARE(std::abs(sample16(wav, 480)), 16384);
    QCOMPARE(sample16(wav, n - 1), 0);
    const int middleOut = std::abs(sample16(wav, n - 480));
    QVERIFY2(middleOut > 16384 * 45 / 100 && middleOut < 16384 * 55 / 100, qPrintable(QString::number(middleOut)));

    // A fade-in length that is no number counts as 0: no fade-in.
    f.w.EditField3->setText(QStringLiteral("abc"));
    click(f.w.PushButton3);
    wav = readFile(first);
    QCOMPARE(std::abs(sample16(wav, 0)), 16384);
    QCOMPARE(sample16(wav, n - 1), 0);
    f.w.EditField3->setText(QStringLiteral("480"));

    // The second curve: the squared ramp.
    click(f.w.BevelButton1);
    click(f.w.PushButton3);
    wav = readFile(first);
    QCOMPARE(std::abs(sample16(wav, 240)), 4096);

    // "Fade" off again: the lengths stay in their fields, nothing is faded.
    click(f.w.CheckBox1);
    click(f.w.PushButton3);
    wav = readFile(first);
    QCOMPARE(std::abs(sample16(wav, 0)), 16384);
    QVERIFY(f.w.session.schonexportiert);
  }

  // "Browse" with nothing to show the folder with (no file manager, no
  // desktop's opener on the path) says so in the status line.
  void browseWithoutAFileManagerSaysSo() {
    km::test::TempDir empty;
    const km::test::ScopedEnv path("PATH", QByteArray::fromStdString(empty.path()));
    const km::test::ScopedEnv desktop("XDG_CURRENT_DESKTOP", QByteArray());
    LoadedWindow f;
    QVERIFY(f.load(stereo16_));
    f.w.StatusText("");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".*")));
    click(f.w.PushButton9);
    QCOMPARE(f.w.StaticText1->text(), QStringLiteral("Sorry, no file manager could be started to show the folder."));
  }

  // "Open" runs the Open command: a cancelled dialog closes the session, a
  // chosen file is loaded. "About" shows the About window.
  void openAndAboutButtons() {
    LoadedWindow f;
    QVERIFY(f.load(stereo16_));
    km::test::answerFileDialogWith(QString());
    click(f.w.PushButton1);
    QVERIFY(!f.w.session.isLoaded());
    QCOMPARE(f.w.EditField1->text(), QString());
    km::test::answerFileDialogWith(QString::fromStdString(mono24_));
    click(f.w.PushButton1);
    QCOMPARE(f.w.session.longfilename, mono24_);
    QCOMPARE(f.w.regions.count(), int64_t{5});

    click(f.w.PushButton2);
    QVERIFY(km::dlgaboutInstance().isVisible());
    km::dlgaboutInstance().close();
  }

  void commandsWithoutSession() {
    km::test::TempDir out;
    LoadedWindow f;
    click(f.w.PushButton3);  // "Write regions": nothing written, nothing shown
    QVERIFY(f.w.StaticText1->text().isEmpty());
    click(f.w.PushButton9);  // "Browse": nothing to show
    QVERIFY(std::filesystem::is_empty(out.path()));
  }
};

int main(int argc, char** argv) { return km::test::windowTestMain<LoadOptionsTest>(argc, argv); }

#include "LoadOptionsTest.moc"
