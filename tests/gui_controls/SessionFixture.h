#pragma once
// Generated session files whose regions are known in advance, and a main
// window with one of them loaded, for the tests of the working controls.
//
// The standard session lasts 40.704 s at 48 kHz, so that the normal overview
// (636 * 4 * 16 = 40704 cells) has one cell per millisecond. It holds five
// notes of a 2 kHz square wave (every cell of a note sees its full amplitude)
// with digital silence between them, in milliseconds:
//   1  1000 .. 3000  loud  (half scale)
//   2  3100 .. 5000  loud, 100 ms after note 1
//   3  7000 .. 9000  soft  (-26 dB)
//   4 11000 .. 11150 loud, 150 ms long
//   5 14000 .. 20000 loud, the longest

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/OpenWindow.h"
#include "common/TempDir.h"
#include "common/WavBytes.h"
#include "mainwindow/MainWindow.h"
#include "ui/WaveformCanvas.h"

namespace km::test {

struct Note {
  int64_t fromMs, toMs;
  double amplitude;  // of full scale
};

inline const std::vector<Note>& standardNotes() {
  static const std::vector<Note> notes = {
      {1000, 3000, 0.5}, {3100, 5000, 0.5}, {7000, 9000, 0.05}, {11000, 11150, 0.5}, {14000, 20000, 0.5}};
  return notes;
}

inline constexpr int64_t kRate = 48000;
inline constexpr int64_t kStandardFrames = 1953792;  // 40.704 s

// A PCM WAV file image. Every channel carries the same square wave; the
// second channel of a stereo file carries it at `secondChannelGain`.
inline std::vector<uint8_t> sessionWav(int bits, int channels, const std::vector<Note>& notes,
                                       int64_t frames = kStandardFrames, double secondChannelGain = 1.0) {
  const int bytesPerSample = bits / 8;
  const int64_t dataLength = frames * channels * bytesPerSample;
  std::vector<uint8_t> out = pcmWavHeader(static_cast<uint16_t>(channels), kRate, static_cast<uint16_t>(bits),
                                          static_cast<uint32_t>(dataLength));
  out.reserve(static_cast<size_t>(44 + dataLength));

  const double full = bits == 8 ? 128.0 : bits == 16 ? 32768.0 : 8388608.0;
  std::vector<double> level(static_cast<size_t>(frames), 0.0);
  for (const Note& n : notes)
    for (int64_t f = n.fromMs * kRate / 1000; f < n.toMs * kRate / 1000 && f < frames; ++f)
      level[static_cast<size_t>(f)] = n.amplitude;
  for (int64_t f = 0; f < frames; ++f) {
    const double sign = (f / 12) % 2 == 0 ? 1.0 : -1.0;  // 2 kHz at 48 kHz
    for (int c = 0; c < channels; ++c) {
      const double gain = c == 1 ? secondChannelGain : 1.0;
      const auto s = static_cast<int64_t>(std::lround(sign * level[static_cast<size_t>(f)] * gain * full));
      const uint64_t stored = bits == 8 ? static_cast<uint64_t>(s + 128) : static_cast<uint64_t>(s);
      putLE(out, stored, bytesPerSample);
    }
  }
  return out;
}

// The main window as the program opens it, and a session loaded as the Open
// command loads a chosen file (path field, geometry, selection dropped, peak
// unmeasured, then the load pipeline).
class LoadedWindow {
 public:
  LoadedWindow() { exposed = openMainWindow(w); }

  // Loads `path`; false when no session came of it.
  bool load(const std::string& path) {
    w.EditField1->setText(QString::fromStdString(path));
    w.EditField1->selectAll();
    w.ZoomEinstellungen();
    w.ws.selection.select(0);
    w.TestDlgAktuellHalten();
    w.session.LautestesSampleInSession = 0;
    w.Einlesen(path, true);
    return exposed && w.session.longfilename == path;
  }

  // Region n as (start cell, end cell).
  std::pair<int64_t, int64_t> region(int64_t n) const {
    return {w.regions.startpunkte[static_cast<size_t>(n)], w.regions.endpunkte[static_cast<size_t>(n)]};
  }

  MainWindow w;
  bool exposed = false;
};

}  // namespace km::test
