// A WAV image in memory read for playback: where its samples lie, which
// images are refused, and the samples converted into the audio output's form.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/WavBytes.h"
#include "session/PlaybackImage.h"

namespace km {
namespace {

using test::Bytes;
using test::WavBuilder;

// Samples in their stored form: 8-bit offset by 128, the others signed.
Bytes samplesAs(int bits, const std::vector<int32_t>& values) {
  Bytes out;
  for (int32_t v : values) {
    // Adding 128 maps -128 to 0, 0 to 128 and 127 to 255. The other depths go out low byte first
    // in whole bytes, so 20 bits take (20 + 7) / 8 = 3 bytes and 0x123456 becomes 56 34 12.
    if (bits == 8) out.push_back(static_cast<uint8_t>(v + 128));
    else
      for (int i = 0; i < (bits + 7) / 8; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
  }
  return out;
}

// Moves a 24-bit value to the top of 32 bits, the form expected of the converted output: 1 becomes
// 256 and -1 becomes -256. The shift is done unsigned so that negative values move as plain bit
// patterns.
std::vector<int32_t> widened(const std::vector<int32_t>& v) {
  std::vector<int32_t> out;
  for (int32_t x : v) out.push_back(static_cast<int32_t>(static_cast<uint32_t>(x) << 8));
  return out;
}

// Takes bits before channels, while the builder's fmt takes channels before bits; swapping two
// ints compiles without complaint. Tag 1 is integer PCM, and the float case passes 3.
Bytes image(int bits, int channels, int rate, const Bytes& samples, int tag = 1) {
  return WavBuilder().fmt(channels, bits, tag, rate).data(samples).finish();
}

// For a refused image valid is false and the fields after it are not looked at.
struct Case {
  std::string what;
  Bytes image;
  bool valid = false;
  // sinkBytes is the size of one sample after conversion, so it is 4 for 24-bit and 20-bit
  // sources, which take 3 bytes in the image.
  int channels = 0, rate = 0, sinkBytes = 0;
  Bytes samples;  // converted
};

// The value lists hold zero and both ends of each range, where a wrong sign, offset or shift shows
// up first.
std::vector<Case> cases() {
  const std::vector<int32_t> v16{0, 1, -1, 32767, -32768, 1234};
  const std::vector<int32_t> v24{0, 1, -1, 8388607, -8388608, 0x123456};
  const std::vector<int32_t> v8{0, 127, -128, 5};
  const std::vector<int32_t> v32{0, 2147483647, -2147483647 - 1, 77};
  const Bytes s16 = samplesAs(16, v16);
  const Bytes plain = image(16, 1, 48000, s16);
  // The format body starts at byte 20, after the 12-byte RIFF header and the 8-byte chunk header.
  // A PCM body has 16 bytes, so this one lacks its last field, the bits per sample.
  const Bytes shortFmt(plain.begin() + 20, plain.begin() + 34);  // the first 14 format bytes
  Bytes extensible;
  {
    const Bytes f = WavBuilder().fmt(1, 16, 0xFFFE, 48000).finish();
    // Takes over the 16 plain format bytes; the additions below bring the body to 40. The
    // extension size of 22 counts what follows it: 2 for the valid bits, 4 for the mask and 16 for
    // the GUID.
    extensible.assign(f.begin() + 20, f.end());
    test::put16(extensible, 22);                   // extension size
    test::put16(extensible, 16);                   // valid bits
    test::put32(extensible, 4);                    // channel mask
    test::put16(extensible, 1);                    // sub-format: PCM ...
    extensible.resize(extensible.size() + 14, 0);  // ... and the rest of its GUID
  }
  // Sizes decide several rows. The partial frame case has 12 + 3 bytes, of which three 4-byte
  // frames remain. Five bytes are less than one 6-byte frame of 24-bit stereo. An image cut at 40
  // bytes ends four bytes into the data chunk's header, which starts at 36. The size 0x80000000 is
  // negative as a signed 32-bit number: it is harmless after the data but, placed before it, keeps
  // the walk from reaching the samples.
  return {
      {"16-bit stereo", image(16, 2, 44100, s16), true, 2, 44100, 2, s16},
      {"24-bit mono widened", image(24, 1, 48000, samplesAs(24, v24)), true, 1, 48000, 4, samplesAs(32, widened(v24))},
      {"20-bit in 3 bytes widened", image(20, 2, 96000, samplesAs(24, v24)), true, 2, 96000, 4,
       samplesAs(32, widened(v24))},
      {"8-bit unsigned", image(8, 1, 22050, samplesAs(8, v8)), true, 1, 22050, 1, samplesAs(8, v8)},
      {"32-bit", image(32, 2, 48000, samplesAs(32, v32)), true, 2, 48000, 4, samplesAs(32, v32)},
      // A trailing partial frame is left out.
      {"partial frame dropped", image(16, 2, 48000, test::concat({s16, Bytes{1, 2, 3}})), true, 2, 48000, 2, s16},
      // A data size larger than the image: what is there plays.
      {"data size lies", WavBuilder().fmt(1, 16, 1, 48000).chunk("data", s16, 1000000).finish(), true, 1, 48000, 2,
       s16},
      {"odd chunk before the format, other letter case",
       WavBuilder("riff", "wave").chunk("LIST", {'a', 'b', 'c'}).fmt(1, 16, 1, 8000, "FMT ").data(s16, "DATA").finish(),
       true, 1, 8000, 2, s16},
      {"extensible PCM", WavBuilder().chunk("fmt ", extensible).data(s16).finish(), true, 1, 48000, 2, s16},
      {"the first format and data chunks count",
       WavBuilder().fmt(1, 16, 1, 8000).data(s16).fmt(2, 8, 1, 11025).data({9, 9}).finish(), true, 1, 8000, 2, s16},
      {"a bad chunk after the data ends the walk and is not needed",
       WavBuilder().fmt(1, 16, 1, 8000).data(s16).chunk("junk", {}, 0x80000000).finish(), true, 1, 8000, 2, s16},

      {"empty", {}, false, 0, 0, 0, {}},
      {"no RIFF", Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}, false, 0, 0, 0, {}},
      {"not WAVE", WavBuilder("RIFF", "AIFF").fmt(1, 16, 1, 48000).data(s16).finish(), false, 0, 0, 0, {}},
      {"float samples", image(32, 1, 48000, samplesAs(32, v32), 3), false, 0, 0, 0, {}},
      {"12 bits", image(12, 1, 48000, s16), false, 0, 0, 0, {}},
      {"no channels", image(16, 0, 48000, s16), false, 0, 0, 0, {}},
      {"rate 0", image(16, 1, 0, s16), false, 0, 0, 0, {}},
      {"no data chunk", WavBuilder().fmt(1, 16, 1, 48000).finish(), false, 0, 0, 0, {}},
      {"empty data", image(16, 1, 48000, {}), false, 0, 0, 0, {}},
      {"less than a frame", image(24, 2, 48000, Bytes(5, 'x')), false, 0, 0, 0, {}},
      {"short format chunk", WavBuilder().chunk("fmt ", shortFmt).data(s16).finish(), false, 0, 0, 0, {}},
      {"cut inside a chunk header", Bytes(plain.begin(), plain.begin() + 40), false, 0, 0, 0, {}},
      {"a negative size before the data",
       WavBuilder().fmt(1, 16, 1, 8000).chunk("junk", {}, 0x80000000).data(s16).finish(),
       false,
       0,
       0,
       0,
       {}},
  };
}

TEST(PlaybackImage, DecodesWhatTheAudioOutputTakes) {
  for (const Case& c : cases()) {
    const std::optional<PlaybackImage> decoded = DecodeImage(c.image.data(), static_cast<int64_t>(c.image.size()));
    ASSERT_EQ(decoded.has_value(), c.valid) << c.what;
    // A refusal that was expected has nothing further to compare, and reading through the empty
    // optional would be undefined.
    if (!decoded) continue;
    EXPECT_EQ(decoded->channels, c.channels) << c.what;
    EXPECT_EQ(decoded->sampleRate, c.rate) << c.what;
    EXPECT_EQ(decoded->sinkBytesPerSample, c.sinkBytes) << c.what;
    // Filled with 0xEE so that a byte the conversion fails to write differs from the expected
    // samples instead of passing as a zero. Comparing whole vectors also checks the length that
    // sinkBytes() reports.
    Bytes out(static_cast<size_t>(decoded->sinkBytes()), 0xEE);
    convertForSink(*decoded, out.data());
    EXPECT_EQ(out, c.samples) << c.what;
  }
}

TEST(PlaybackImage, NoImageAtAll) {
  // A null pointer must be refused whatever length comes with it, so the second call claims 100
  // bytes that must not be read.
  EXPECT_FALSE(DecodeImage(nullptr, 0));
  EXPECT_FALSE(DecodeImage(nullptr, 100));
}

}  // namespace
}  // namespace km
