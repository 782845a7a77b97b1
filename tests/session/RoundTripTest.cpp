// Round trips against tools nobody here wrote: sox writes the session files,
// libsndfile decodes them, and every sample the reader puts into the session
// buffer must equal libsndfile's value.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <string>
#include <vector>

#include "common/ChildProcess.h"
#include "platform/Progress.h"
#include "session/SampleCodec.h"
#include "session/SessionFixtures.h"

namespace km::test {
namespace {

struct Decoded {
  int channels = 0, rate = 0;
  std::vector<int32_t> samples;  // left-justified 32-bit, as libsndfile gives them
};

Decoded decode(const std::string& path) {
  // libsndfile wants the format field to be zero when a file with its own header is opened for
  // reading.
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  Decoded d;
  // A file that cannot be opened gives no samples; the callers' check of the sample count then
  // stops the test.
  if (!f) return d;
  d.channels = info.channels;
  d.rate = info.samplerate;
  d.samples.resize(size_t(info.frames) * size_t(info.channels));
  // The vector is sized from the header's frame count and then cut to the frames really read, so a
  // short read shows up as a wrong count and not as trailing zeros.
  d.samples.resize(size_t(sf_readf_int(f, d.samples.data(), info.frames)) * size_t(info.channels));
  sf_close(f);
  return d;
}

// Sample i of the session buffer as a signed value.
int32_t sessionSample(const SessionModel& m, size_t i) {
  const uint8_t* p = m.dataalsmemoryblock->data();
  // i counts samples across the interleaved channels, not frames. 8-bit samples are stored with an
  // offset of 128, so byte 200 stands for 72. The default branch is for 24 bits.
  switch (m.BitDepth) {
    case 8: return int32_t(p[i]) - 128;
    case 16: return loadI16(p + 2 * i);
    default: return loadI24(p + 3 * i);
  }
}

struct Take {
  const char* ext;
  int bits, channels, rate;
  long frames;
};

std::string soxFile(const TempDir& dir, const Take& t) {
  // The rate is not part of the name, so two takes that differ in nothing else would share a file.
  const std::string path = dir.file("sox_" + std::to_string(t.bits) + "b_" + std::to_string(t.channels) + "ch_" +
                                    std::to_string(t.frames) + "." + t.ext);
  // 8-bit samples are unsigned in WAV and signed in AIFF.
  const bool unsignedBytes = t.bits == 8 && std::string(t.ext) == "wav";
  // Rate and channels given to the null input too, so that nothing is resampled or remixed.
  const std::string rate = std::to_string(t.rate), channels = std::to_string(t.channels);
  // The options before -n describe the input, those after it the output. -D turns dithering off,
  // the \"s\" makes synth count samples instead of seconds, and the small negative gain keeps the
  // noise below full scale.
  const int rc = runProgram({"sox",
                             "-D",
                             "-r",
                             rate,
                             "-c",
                             channels,
                             "-n",
                             "-r",
                             rate,
                             "-c",
                             channels,
                             "-b",
                             std::to_string(t.bits),
                             "-e",
                             unsignedBytes ? "unsigned-integer" : "signed-integer",
                             path,
                             "synth",
                             std::to_string(t.frames) + "s",
                             "whitenoise",
                             "gain",
                             "-0.5"});
  // An ASSERT cannot be used in a function that returns a value. If sox fails, the path is still
  // returned and the check of the decoded length ends the test.
  EXPECT_EQ(rc, 0) << "sox could not write " << path << " (is sox installed?)";
  return path;
}

TEST(SoxRoundTrip, EverySampleAsLibsndfileDecodesIt) {
  // Odd frame counts give data of odd length in the 8-bit mono takes. The two long 24-bit stereo
  // takes have 6,000,006 and 16,200,006 bytes, more than one 0x500000-byte piece; the shortest
  // take is a single 3-byte sample.
  const Take takes[] = {
      {"wav", 8, 1, 8000, 1001},       {"wav", 8, 2, 11025, 500},      {"wav", 16, 1, 44100, 44101},
      {"wav", 16, 2, 44100, 3},        {"wav", 24, 2, 48000, 1000001}, {"wav", 24, 1, 96000, 1},
      {"wav", 16, 6, 48000, 999},      {"aiff", 8, 1, 22050, 1001},    {"aiff", 8, 2, 8000, 777},
      {"aiff", 16, 1, 44100, 44101},   {"aiff", 16, 2, 44100, 5},      {"aiff", 24, 1, 48000, 12345},
      {"aiff", 24, 2, 48000, 2700001}, {"aiff", 24, 6, 44100, 301},
  };
  TempDir dir;
  for (const auto& t : takes) {
    const std::string path = soxFile(dir, t);
    SCOPED_TRACE(path);
    const Decoded d = decode(path);
    ASSERT_EQ(d.samples.size(), size_t(t.frames) * size_t(t.channels)) << "libsndfile could not decode it";

    SessionModel model;
    NullProgress progress;
    const SessionReadResult r = Einlesen_FuellePuffer(path, model, progress, {path, true, false, false});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(model.BitDepth, t.bits);
    EXPECT_EQ(model.Channels, d.channels);
    EXPECT_EQ(model.xasamplingrate, d.rate);
    EXPECT_EQ(model.blockalign, t.channels * t.bits / 8);
    ASSERT_EQ(model.bufferSize(), int64_t(d.samples.size()) * t.bits / 8);
    size_t mismatches = 0, first = 0;
    for (size_t i = 0; i < d.samples.size(); ++i) {
      // libsndfile's values fill the top of 32 bits, so the shift brings them to the session's
      // scale: 65,536,000 becomes 1000 at 16 bits. Mismatches are counted and the first one
      // remembered, which gives one message instead of up to 5.4 million.
      if (sessionSample(model, i) != d.samples[i] >> (32 - t.bits) && mismatches++ == 0) first = i;
    }
    EXPECT_EQ(mismatches, 0u) << "first at sample " << first;
  }
}

TEST(SoxRoundTrip, StereoTo16BitMonoFromLibsndfilesValues) {
  TempDir dir;
  const Take t{"aiff", 24, 2, 48000, 70001};
  const std::string path = soxFile(dir, t);
  const Decoded d = decode(path);
  ASSERT_EQ(d.samples.size(), size_t(2 * t.frames));

  SessionModel model;
  NullProgress progress;
  ASSERT_TRUE(Einlesen_FuellePuffer(path, model, progress, {path, true, true, true}).ok);
  ASSERT_EQ(model.BitDepth, 16);
  ASSERT_EQ(model.Channels, 1);
  // One 2-byte sample is left of each 6-byte frame.
  ASSERT_EQ(model.bufferSize(), 2 * t.frames);
  size_t mismatches = 0;
  for (long f = 0; f < t.frames; ++f) {
    // Brought to 24-bit scale, so the sum of two samples fits easily into 32 bits.
    const int32_t l = d.samples[2 * f] >> 8, r = d.samples[2 * f + 1] >> 8;
    // Averages first and reduces to 16 bits afterwards; the order shows in the result. For l = 511
    // and r = 1 this gives 256 / 256 = 1, while reducing first would give (1 + 0) / 2 = 0.
    // Division rounds towards zero, so an average of -300 becomes -1, where a shift by 8 would
    // give -2.
    const int32_t expected = ((l + r) / 2) / 256;
    mismatches += sessionSample(model, size_t(f)) != expected;
  }
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace
}  // namespace km::test
