// Region file names and the PCM WAV header bytes.

#include <gtest/gtest.h>

#include "ExportFixtures.h"
#include "export/RegionFileName.h"
#include "export/WavHeader.h"

namespace km {
namespace {

// One row of the name table: the session path, region number `n`, whether words from the
// blank-separated `names` text may be used, and the whole path that must come back. With
// `namesInUse` false, `names` has to be ignored even when it is filled.
struct NameCase {
  const char* session;
  int64_t n;
  bool namesInUse;
  const char* names;
  const char* expected;
};

// The rows trace one rule set: session endings go, the number is padded, then the word at position
// `n` is added. For "/s/take.wav", region 3 and "c3 d3 e3" that gives "take", "_003", "_e3" and
// ".wav".
TEST(RegionFileName, FollowsTheSessionPath) {
  // An empty `names` text adds nothing, but a text that lacks word `n` still adds its underscore:
  // region 5 with "c3 d3" ends in "_005_". Endings are stripped repeatedly, so "a.aif.aiff.wav"
  // shrinks to "a", while ".wave" counts as part of the name. In "../../etc/x" the leading dot and
  // each slash become underscores and the other dots stay.
  const std::vector<NameCase> cases = {
      {"/s/take.wav", 3, false, "", "/s/take_003.wav"},
      {"/s/TAKE.WAV", 1, false, "", "/s/TAKE_001.wav"},
      {"/s/take.Wav", 1, false, "", "/s/take_001.wav"},
      {"/s/take.aif", 3, false, "", "/s/take_003.wav"},
      {"/s/take.aiff", 3, false, "", "/s/take_003.wav"},
      {"/s/take.AIFF", 3, false, "", "/s/take_003.wav"},
      {"/s/take.Aif", 3, false, "", "/s/take_003.wav"},
      {"/s/take.wave", 3, false, "", "/s/take.wave_003.wav"},
      {"/s/take", 3, false, "", "/s/take_003.wav"},
      {"take.wav", 7, false, "", "take_007.wav"},
      {"/s/take.wav", 42, false, "", "/s/take_042.wav"},
      {"/s/take.wav", 1000, false, "", "/s/take_1000.wav"},
      {"/s/take.wav", 12345, false, "", "/s/take_12345.wav"},
      // names in use
      {"/s/take.wav", 3, true, "c3 d3 e3", "/s/take_003_e3.wav"},
      {"/s/take.wav", 3, false, "c3 d3 e3", "/s/take_003.wav"},
      {"/s/take.wav", 3, true, "", "/s/take_003.wav"},
      {"/s/take.wav", 2, true, "c3  e3", "/s/take_002_.wav"},
      {"/s/take.wav", 5, true, "c3 d3", "/s/take_005_.wav"},
      {"/s/take.aif", 1, true, "c3", "/s/take_001_c3.wav"},
      // words that would leave the folder or hide the file
      {"/s/take.wav", 1, true, "a/b", "/s/take_001_a_b.wav"},
      {"/s/take.wav", 1, true, "../../etc/x", "/s/take_001__._.._etc_x.wav"},
      {"/s/take.wav", 1, true, "a\\b", "/s/take_001_a_b.wav"},
      {"/s/take.wav", 1, true, "tab\there", "/s/take_001_tab_here.wav"},
      {"/s/take.wav", 1, true, "del\x7f", "/s/take_001_del_.wav"},
      // C1 control characters (U+0080 .. U+009F, also the undefined
      // Windows-1252 bytes read back), not the letters after them
      {"/s/take.wav", 1, true,
       "a\xc2\x80"
       "b\xc2\x9d\xc2\x90\xc2\x9f",
       "/s/take_001_a_b___.wav"},
      {"/s/take.wav", 1, true, "\xc2\xa0\xc2\xbfx", "/s/take_001_\xc2\xa0\xc2\xbfx.wav"},
      {"/s/take.wav", 1, true, ".hidden", "/s/take_001__hidden.wav"},
      {"/s/take.wav", 1, true, "C#3", "/s/take_001_C#3.wav"},
      {"/s/take.wav", 1, true, "\xc3\xa9t\xc3\xa9", "/s/take_001_\xc3\xa9t\xc3\xa9.wav"},
      // the AIFF endings go in any letter case, in the file name only
      {"/s/take.wav", 1, true, "x.aif", "/s/take_001_x.wav"},
      {"/s/take.wav", 1, true, "x.AIFF", "/s/take_001_x.wav"},
      {"/music/my.aif files/take.wav", 1, false, "", "/music/my.aif files/take_001.wav"},
      {"/music/old.AIFF/take.aif", 2, false, "", "/music/old.AIFF/take_002.wav"},
      {"/music/x.wav/take.wav", 2, false, "", "/music/x.wav/take_002.wav"},
      {"/s/a.aif.aiff.wav", 1, false, "", "/s/a_001.wav"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(regionFileName(c.session, c.n, c.namesInUse, c.names), c.expected) << c.session << " #" << c.n;
}

// Positions count from 1, and each blank ends a field, so two blanks in a row enclose an empty
// one. This keeps later words with their regions: in "c3  e3" region 2 has no word and region 3
// still gets "e3".
TEST(RegionFileName, WordsAreFieldsAtSingleBlanks) {
  EXPECT_EQ(regionWord("c3 d3 e3", 1), "c3");
  EXPECT_EQ(regionWord("c3 d3 e3", 3), "e3");
  // A position past the last word, like position 0 below, yields an empty text rather than an
  // error.
  EXPECT_EQ(regionWord("c3 d3 e3", 4), "");
  EXPECT_EQ(regionWord("c3  e3", 2), "");
  EXPECT_EQ(regionWord("c3  e3", 3), "e3");
  EXPECT_EQ(regionWord("", 1), "");
  EXPECT_EQ(regionWord("c3", 0), "");
  EXPECT_EQ(formatRegionNumber(1), "001");
  EXPECT_EQ(formatRegionNumber(999), "999");
  // Three digits are a minimum width, so larger numbers grow instead of being cut.
  EXPECT_EQ(formatRegionNumber(1000), "1000");
}

// The initializer order is channels, sample rate, bytes per second, block align and bits. The
// values belong together: 2 channels of 2 bytes make 4 bytes a frame, and 44100 times 4 is 176400.
TEST(PcmWavHeader, LaysOutEveryField) {
  PcmWavFormat f{2, 44100, 176400, 4, 16};
  // The data size and the RIFF size are passed separately. Here 4000 + 36 = 4036, or 0x0FC4, which
  // is stored low byte first as C4 0F 00 00.
  auto h = pcmWavHeader(f, 4000, pcmRiffSize(4000));
  // clang-format off
  const test::Bytes expected = {
      'R', 'I', 'F', 'F',
      0xC4, 0x0F, 0x00, 0x00,  // RIFF size 4036
      'W', 'A', 'V', 'E',
      'f', 'm', 't', ' ',
      0x10, 0x00, 0x00, 0x00,  // fmt size 16
      0x01, 0x00,              // PCM
      0x02, 0x00,              // channels
      0x44, 0xAC, 0x00, 0x00,  // 44100 Hz
      0x10, 0xB1, 0x02, 0x00,  // 176400 bytes per second
      0x04, 0x00,              // block align
      0x10, 0x00,              // 16 bits per sample
      'd', 'a', 't', 'a',
      0xA0, 0x0F, 0x00, 0x00,  // data size 4000
  };
  // clang-format on
  EXPECT_EQ(test::Bytes(h.begin(), h.end()), expected);
}

// An odd 1001 data bytes give 1001 + 1 + 36 = 1038, whereas an even 1000 give 1036 without a pad
// byte.
TEST(PcmWavHeader, OddLengthsCountThePadByteInTheRiffSizeOnly) {
  EXPECT_EQ(pcmRiffSize(1001), 1038);
  EXPECT_EQ(pcmRiffSize(1000), 1036);
  auto h = pcmWavHeader({1, 8000, 8000, 1, 8}, 1001, pcmRiffSize(1001));
  test::Bytes b(h.begin(), h.end());
  // Offset 4 holds the RIFF size and offset 40 the data size, which must stay at the unpadded 1001
  // so that a reader does not take the pad byte for a sample.
  EXPECT_EQ(test::get32(b, 4), 1038u);
  EXPECT_EQ(test::get32(b, 40), 1001u);
}

// Each value here is wider than its header slot. A 16-bit slot keeps 2 of 0x10002 and 0x18, or 24,
// of 0x10018; a 32-bit slot keeps 5 of 0x1'0000'0005. The header does no range check of its own,
// so size limits have to be enforced before it is built.
TEST(PcmWavHeader, FieldsTakeTheLowBitsOfTheirValues) {
  auto h = pcmWavHeader({0x10002, 0x1'0000'0005, 7, 0x10004, 0x10018}, 0x1'0000'0010, 0x1'0000'0034);
  test::Bytes b(h.begin(), h.end());
  EXPECT_EQ(test::get16(b, 22), 2);
  EXPECT_EQ(test::get32(b, 24), 5u);
  EXPECT_EQ(test::get16(b, 32), 4);
  EXPECT_EQ(test::get16(b, 34), 24);
  EXPECT_EQ(test::get32(b, 40), 0x10u);
  EXPECT_EQ(test::get32(b, 4), 0x34u);
}

}  // namespace
}  // namespace km
