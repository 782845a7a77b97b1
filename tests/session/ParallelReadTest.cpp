// The session read, the load-time conversions and normalising with worker
// threads: for every file shape the buffer, the format fields and the exact
// sequence of status texts and progress reports equal those of one thread.
// The files are a few pieces long, so that the pieces, segments and runs
// really are spread over the workers.

#include <gtest/gtest.h>

#include <random>

#include "SessionFixtures.h"
#include "common/SessionFixture.h"
#include "common/ThreadCount.h"
#include "session/Normalize.h"

namespace km {
namespace {

using test::Bytes;

// 5,242,880 bytes. That is a whole number of 16-bit stereo frames but leaves two bytes over when
// divided into 24-bit samples, so a boundary one piece into 24-bit data cuts through a sample.
constexpr int64_t kPiece = 0x500000;  // the reader's piece and report size

// The C++ standard fixes this generator's output for a given seed, so a failing run can be
// repeated with the same bytes.
Bytes noise(size_t n, uint64_t seed) {
  std::mt19937_64 rng(seed);
  Bytes b(n);
  for (size_t i = 0; i < n; i += 8) {
    const uint64_t r = rng();
    // Each 64-bit number gives eight bytes, taken lowest first by shifting, so the host's byte
    // order plays no part. The second bound stops inside the last number: for n = 12345 the last
    // round starts at i = 12344 and writes one byte.
    for (size_t k = 0; k < 8 && i + k < n; ++k) b[i + k] = static_cast<uint8_t>(r >> (8 * k));
  }
  return b;
}

// dataBytes need not be a whole number of frames. The two flags become the reader's conversion
// inputs.
struct Shape {
  const char* name;
  bool aiff;
  uint16_t channels, bits;
  int64_t dataBytes;
  bool stereoToMono, to16Bit;
};

// What a read leaves behind, for comparison between thread counts.
struct Outcome {
  bool ok = false;
  Bytes buffer;
  int64_t channels = 0, bitDepth = 0, blockalign = 0, bytespersecond = 0;
  std::vector<std::string> calls;
  // Compares each field, buffer and calls included; a field added later joins the comparison by
  // itself.
  bool operator==(const Outcome&) const = default;
};

class ParallelRead : public test::ReaderHarness {
 protected:
  Outcome readWith(int threads, const std::string& path, const Shape& shape) {
    test::ScopedThreadCount count(threads);
    // The model and the inputs belong to the fixture and outlive a call, so each call starts from
    // an empty model and sets both flags, even when they are false.
    model = SessionModel();
    inputs.stereoToMono = shape.stereoToMono;
    inputs.to16Bit = shape.to16Bit;
    Outcome o;
    o.ok = read(path).ok;
    o.buffer = buffer();
    o.channels = model.Channels;
    o.bitDepth = model.BitDepth;
    o.blockalign = model.blockalign;
    o.bytespersecond = model.bytespersecond;
    o.calls = progress.callTexts();
    return o;
  }
};

TEST_F(ParallelRead, SameBufferAndReportsWithEveryThreadCount) {
  // The sizes lie around a piece boundary or end inside a frame. Two pieces and 12345 bytes leave
  // one byte after the last 4-byte frame; three pieces and 7 bytes leave one after the last 6-byte
  // frame.
  const Shape shapes[] = {
      {"16-bit stereo WAV, 2 pieces and an odd tail", false, 2, 16, 2 * kPiece + 12345, false, false},
      {"8-bit mono WAV, one piece exactly", false, 1, 8, kPiece, false, false},
      {"8-bit mono WAV, under one piece", false, 1, 8, kPiece - 1, false, false},
      {"24-bit stereo WAV, to mono and 16 bit", false, 2, 24, 3 * kPiece + 7, true, true},
      {"16-bit stereo WAV, to mono", false, 2, 16, 2 * kPiece + 2, true, false},
      {"16-bit stereo AIFF, 3 segments", true, 2, 16, 2 * kPiece + 999, false, false},
      {"24-bit mono AIFF, 2 segments, to 16 bit", true, 1, 24, 3 * kPiece + 3 * 1001, false, true},
      {"8-bit stereo AIFF", true, 2, 8, kPiece + 1, true, false},
  };
  uint64_t seed = 1;
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const Bytes samples = noise(static_cast<size_t>(shape.dataBytes), seed++);
    const std::string path = shape.aiff
                                 ? dir.write("take.aif", test::simpleAiff(shape.channels, 44100, shape.bits, samples))
                                 : dir.write("take.wav", test::simpleWav(shape.channels, 44100, shape.bits, samples));
    const Outcome one = readWith(1, path, shape);
    // Reads that failed alike for every thread count would compare equal, so the reference itself
    // must have succeeded.
    ASSERT_TRUE(one.ok);
    // An unconverted WAV must arrive byte for byte, its unfinished last frame included. AIFF
    // stores samples high byte first and 8-bit ones signed, so its buffer cannot be compared with
    // the file's bytes.
    if (!shape.aiff && !shape.stereoToMono && !shape.to16Bit) {
      EXPECT_TRUE(one.buffer == samples);
    }
    for (int threads : test::kThreadCounts) {
      if (threads == 1) continue;
      const Outcome many = readWith(threads, path, shape);
      // Buffer and calls are checked separately so that a failure tells which one differs; the
      // comparison of whole outcomes then adds ok and the format fields.
      EXPECT_TRUE(many.buffer == one.buffer) << threads << " threads";
      EXPECT_EQ(many.calls, one.calls) << threads << " threads";
      EXPECT_TRUE(many == one) << threads << " threads";
    }
    std::filesystem::remove(path);
  }
}

TEST(ParallelNormalize, SameSamplesAndReportsWithEveryThreadCount) {
  struct Case {
    int64_t bitDepth;
    int64_t bytes;
    double peak;
  };
  // The first two sizes end inside a sample: 4,200,007 bytes are 2,100,003 16-bit samples and one
  // byte, 6,300,011 bytes are 2,100,003 24-bit samples and two bytes. The peak is handed in, not
  // measured from the noise.
  const Case cases[] = {{16, 3 * 1400002 + 1, 12000}, {24, 3 * 2100003 + 2, 3000000}, {8, 2100004, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bitDepth);
    const Bytes samples = noise(static_cast<size_t>(c.bytes), static_cast<uint64_t>(c.bitDepth));
    std::vector<Bytes> buffers;
    std::vector<std::vector<std::pair<int64_t, int64_t>>> reports;
    for (int threads : test::kThreadCounts) {
      test::ScopedThreadCount count(threads);
      SessionModel m = test::makeSession(c.bitDepth, 1, samples);
      m.LautestesSampleInSession = c.peak;
      test::RecordingProgress progress;
      ASSERT_TRUE(NormalizeInMemory(m, progress));
      // Copied out because m ends with this round; each thread count starts again from the
      // unnormalised samples.
      buffers.emplace_back(m.dataalsmemoryblock->data(), m.dataalsmemoryblock->data() + m.bufferSize());
      reports.emplace_back();
      for (const auto& call : progress.calls)
        if (call.what == "progress") reports.back().emplace_back(call.total, call.done);
    }
    // With just a report or two, equal sequences would prove little about their order.
    EXPECT_GT(reports[0].size(), 3u);
    for (size_t i = 1; i < buffers.size(); ++i) {
      EXPECT_TRUE(buffers[i] == buffers[0]) << test::kThreadCounts[i] << " threads";
      EXPECT_EQ(reports[i], reports[0]) << test::kThreadCounts[i] << " threads";
    }
  }
}

}  // namespace
}  // namespace km
