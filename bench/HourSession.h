#pragma once
// The one-hour session of the window benchmarks, made in memory: 16-bit
// stereo at 44.1 kHz.

#include <cmath>
#include <cstdint>
#include <memory>

#include <QCheckBox>
#include <QSlider>

#include "mainwindow/MainWindow.h"
#include "session/SessionModel.h"

namespace km::bench {

inline constexpr int64_t kRate = 44100;
inline constexpr int64_t kFrames = kRate * 3600;

// Notes of four seconds, decaying tones over a little noise, four seconds
// apart (far enough for the default merge of both geometries): 450 regions
// in the hour.
inline void fillSession(km::SessionModel& s) {
  const int64_t bytes = kFrames * 4;
  s.setBuffer(std::make_unique<km::ByteBuffer>(bytes));
  s.BitDepth = 16;
  s.Channels = 2;
  s.xasamplingrate = kRate;
  s.recomputeFrameSizes();
  s.longfilename = "/tmp/kerfmill-bench-hour.wav";  // never read: the samples are made here
  s.shortfilename = "kerfmill-bench-hour.wav";
  uint8_t* p = s.dataalsmemoryblockpointer;
  uint64_t noise = 88172645463325252ull;
  const int64_t note = kRate * 4, gap = kRate * 4;
  for (int64_t f = 0; f < kFrames; ++f) {
    const int64_t t = f % (note + gap);
    noise ^= noise << 13;
    noise ^= noise >> 7;
    noise ^= noise << 17;
    double v = static_cast<double>(static_cast<int64_t>(noise % 5) - 2);
    if (t < note)
      v += 32767.0 * 0.7 * std::exp(-static_cast<double>(t) / static_cast<double>(kRate)) *
           std::sin(static_cast<double>(t) * 0.05);
    const auto sample = static_cast<int16_t>(v);
    for (int c = 0; c < 2; ++c) {
      p[f * 4 + c * 2] = static_cast<uint8_t>(sample);
      p[f * 4 + c * 2 + 1] = static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8);
    }
  }
}

// Builds the overview of the window's session in one geometry and detects
// its regions, as a load leaves them.
inline void detectIn(km::MainWindow& w, bool xxl) {
  w.CheckBox4->setChecked(xxl);
  w.ZoomEinstellungen();
  w.StandardEinstellungen();
  w.FuelleGrafikPuffer();
  w.StandardEinstellungen();
  w.berechneschnittpunkte();
  w.ZeichneGrafik();
  // The normal geometry has 11 cells a second here: at the defaults a
  // four-second note counts as noise. Shorter noise and merge lengths, as
  // the tooltips advise for long sessions, keep every note a region.
  if (!xxl) {
    w.Slider3->setValue(2);
    w.Slider5->setValue(4);
  }
}

}  // namespace km::bench
