// Files made to break the reader: cut off anywhere, single bytes changed
// anywhere, sizes that lie, nonsense under every supported extension, and the
// fuzzer's seed corpus replayed. None may crash, hang or make the session
// buffer larger than the file; the harness checks the last after every read.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "session/SessionFixtures.h"

namespace km::test {
namespace {

const char* const kNoData = "Sorry, no WAV/AIFF data found or unsupported file";

Bytes sampleWav() {
  return wavFile({fmtChunk(1, 2, 44100, 16), wavChunk("LIST", {'I', 'N', 'F', 'O', 'x'}),
                  wavChunk("data", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})});
}
Bytes sampleAiff() {
  return aiffFile(
      {aiffChunk("COMT", {0, 0, 1}), commChunk(2, 24, 48000, 2), ssndChunk({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})});
}

class HostileFiles : public ReaderHarness {
 protected:
  void readWithEveryOption(const Bytes& file, const std::string& name) {
    const std::string path = dir.write(name, file);
    for (int options = 0; options < 4; ++options) {
      inputs.stereoToMono = options & 1;
      inputs.to16Bit = options & 2;
      const SessionReadResult r = read(path);
      if (r.ok) {
        EXPECT_GE(model.bufferSize(), 1);
        EXPECT_TRUE(model.BitDepth == 8 || model.BitDepth == 16 || model.BitDepth == 24);
        EXPECT_GE(model.Channels, 1);
      }
    }
  }
};

TEST_F(HostileFiles, CutOffAtEveryLength) {
  for (const Bytes& whole : {sampleWav(), sampleAiff()}) {
    for (size_t n = 0; n <= whole.size(); ++n) {
      SCOPED_TRACE(n);
      readWithEveryOption(Bytes(whole.begin(), whole.begin() + long(n)), "cut.wav");
    }
  }
}

TEST_F(HostileFiles, EveryByteChanged) {
  for (const Bytes& whole : {sampleWav(), sampleAiff()}) {
    for (size_t at = 0; at < whole.size(); ++at) {
      for (uint8_t v : {uint8_t(0x00), uint8_t(0x7F), uint8_t(0x80), uint8_t(0xFF)}) {
        SCOPED_TRACE(::testing::Message() << at << " = " << int(v));
        Bytes changed = whole;
        changed[at] = v;
        readWithEveryOption(changed, "changed.aiff");
      }
    }
  }
}

TEST_F(HostileFiles, DeclaredSizesFarBeyondTheFile) {
  // The buffer holds what the file has, not what it claims.
  ASSERT_TRUE(readBytes(wavFile({fmtChunk(1, 1, 44100, 16), wavChunk("data", Bytes(10, 1), 0x7FFFFFFF)})).ok);
  EXPECT_EQ(model.bufferSize(), 10);
  ASSERT_TRUE(readBytes(aiffFile({commChunk(1, 16, 44100, 0xFFFFFFFFu), ssndChunk(Bytes(10, 1), 0, 0x7FFFFFFF)})).ok);
  EXPECT_EQ(model.bufferSize(), 10);
  // A huge chunk before the data moves the walk past the end of the file.
  const auto r =
      readBytes(wavFile({fmtChunk(1, 1, 44100, 16), wavChunk("junk", {}, 0x7FFFFFFE), wavChunk("data", {1, 2})}));
  EXPECT_EQ(r.end, SessionReadEnd::Refused);
}

TEST_F(HostileFiles, NonsenseAndEmptyFilesUnderEverySupportedExtension) {
  const Bytes nonsense = {0x13, 0x37, 0xC0, 0xFF, 0xEE, 'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd'};
  for (const char* ext : {"wav", "WAV", "aif", "aiff", "aifc", "cdda"}) {
    SCOPED_TRACE(ext);
    const SessionReadResult bad = readBytes(nonsense, std::string("nonsense.") + ext);
    EXPECT_EQ(bad.end, SessionReadEnd::Rejected);
    EXPECT_EQ(bad.message, kNoData);
    EXPECT_EQ(readBytes({}, std::string("empty.") + ext).end, SessionReadEnd::Refused);
  }
}

TEST_F(HostileFiles, FuzzSeedCorpusReplays) {
  size_t seen = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KM_SEED_CORPUS)) {
    if (!entry.is_regular_file()) continue;
    SCOPED_TRACE(entry.path().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    readWithEveryOption(bytes, "seed." + entry.path().extension().string());
    ++seen;
  }
  EXPECT_GT(seen, 0u);
}

}  // namespace
}  // namespace km::test
