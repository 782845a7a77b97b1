// The scrambler of published version texts, the UTF-8 helpers it is used
// with, and the publishing tool.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "common/TempDir.h"
#include "update/Scrambler.h"
#include "platform/Utf8.h"

namespace km {
namespace {

namespace s = scrambler;

const std::u32string kSite = U"https://www.kerfmill.example.org/";

std::u32string encode(const std::u32string& text) {
  const s::Result r = s::Convert(text, true, kSite);
  EXPECT_FALSE(r.refused);
  return r.text;
}

std::u32string decode(const std::u32string& text) {
  const s::Result r = s::Convert(text, false, kSite);
  EXPECT_FALSE(r.refused);
  return r.text;
}

std::u32string u32(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

TEST(Scrambler, OffsetsFollowTheCountersPositionByPosition) {
  // Worked out by hand from the counters' start values, periods, top and
  // restart values: A 3, B 0, C 1, D 0, E 3 at the first character.
  EXPECT_EQ(encode(std::u32string(6, U'\0')), (std::u32string{7, 6, 8, 6, 14, 10}));
  // Over a long text every offset is positive and within the stated range,
  // depends only on the position, and decoding takes exactly it away.
  const std::u32string zeros(1000, U'\0'), as(1000, U'a');
  const std::u32string z = encode(zeros), a = encode(as);
  for (size_t i = 0; i < zeros.size(); ++i) {
    ASSERT_GE(static_cast<int64_t>(z[i]), s::kSmallestOffset);
    ASSERT_LE(static_cast<int64_t>(z[i]), s::kLargestOffset);
    ASSERT_EQ(a[i], z[i] + U'a');
  }
  EXPECT_EQ(decode(z), zeros);
}

TEST(Scrambler, EveryCharacterUpToTheLimitAndNoFurther) {
  // Encoding: every code up to the limit passes and comes out as one byte's
  // code; one above it anywhere, the last character included, refuses all.
  std::u32string all;
  for (char32_t c = 0; c <= s::kCharacterCodeLimit; ++c) all += c;
  for (int round = 0; round < 4; ++round) all += all;               // every code at many positions
  all.erase(std::remove(all.begin(), all.end(), U'#'), all.end());  // no token can form
  const std::u32string encoded = encode(all);
  ASSERT_EQ(encoded.size(), all.size());
  for (char32_t c : encoded) ASSERT_LE(static_cast<int64_t>(c), 255);
  const char32_t over = static_cast<char32_t>(s::kCharacterCodeLimit + 1);
  for (const std::u32string& bad : {std::u32string(1, over), U"abc" + std::u32string(1, over), all + over,
                                    std::u32string(1, over) + U"abc", std::u32string(U"\U0001F600")}) {
    const s::Result r = s::Convert(bad, true, kSite);
    EXPECT_TRUE(r.refused);
    EXPECT_TRUE(r.text.empty());
  }
  // Decoding: the same limit on the scrambled text, and a code that would
  // go below 0 is no scrambled text either. Nothing converted is kept.
  EXPECT_FALSE(s::Convert(std::u32string(1, static_cast<char32_t>(s::kCharacterCodeLimit)), false, kSite).refused);
  EXPECT_TRUE(s::Convert(U"#$KM#" + std::u32string(1, over), false, kSite).refused);
  EXPECT_TRUE(s::Convert(U"\x01", false, kSite).refused);
  // A plain character close to the limit may encode above it: such a text
  // cannot be read back.
  const std::u32string nearLimit(8, static_cast<char32_t>(s::kCharacterCodeLimit));
  EXPECT_TRUE(s::Convert(encode(nearLimit), false, kSite).refused);
  // The shifting alone is undone exactly where every encoded code is in range.
  std::u32string safe;
  for (char32_t c = 0; c <= s::kCharacterCodeLimit - s::kLargestOffset; ++c)
    if (c != U'#') safe += c;
  EXPECT_EQ(decode(encode(safe)), safe);
  // Empty in, empty out, in both directions.
  EXPECT_EQ(s::Convert(U"", true, kSite).text, U"");
  EXPECT_FALSE(s::Convert(U"", false, kSite).refused);
}

struct TokenCase {
  const char* expansion;  // with <site> for the maker's site
  const char* token;
};

class ScramblerTokenTest : public ::testing::TestWithParam<TokenCase> {};

TEST_P(ScramblerTokenTest, ExpansionBecomesItsTokenAndBack) {
  std::u32string plain = u32(GetParam().expansion);
  const size_t at = plain.find(U"<site>");
  if (at != std::u32string::npos) plain.replace(at, 6, kSite);
  // Encoding gives the token shifted like any other text; decoding restores
  // the expansion.
  EXPECT_EQ(encode(plain), encode(u32(GetParam().token)));
  EXPECT_EQ(decode(encode(plain)), plain);
}

INSTANTIATE_TEST_SUITE_P(Tokens, ScramblerTokenTest,
                         ::testing::Values(TokenCase{"<site>resources/", "#$MR#"}, TokenCase{"<site>", "#$MS#"},
                                           TokenCase{"https://www.", "#$W#"}, TokenCase{"Loopmere", "#$LM#"},
                                           TokenCase{"Tonarbor", "#$TA#"}, TokenCase{"Kerfmill", "#$KM#"},
                                           // The longer expansions win over the prefix they begin with.
                                           TokenCase{"<site>resources/downloadversion.txt", "#$MR#downloadversion.txt"},
                                           TokenCase{"<site>product/", "#$MS#product/"},
                                           TokenCase{"https://www.other.org/Kerfmill.zip", "#$W#other.org/#$KM#.zip"}),
                         [](const ::testing::TestParamInfo<TokenCase>& row) { return std::to_string(row.index); });

TEST(Scrambler, TokensAreRecognisedOnlyAfterUnshifting) {
  // A token written as plain characters in a scrambled text is shifted back
  // like any other text and stays unexpanded.
  const std::u32string plainToken = U"#$KM#";
  const std::u32string unshifted = decode(plainToken);
  EXPECT_NE(unshifted, U"Kerfmill");
  EXPECT_EQ(unshifted.size(), plainToken.size());
}

TEST(Scrambler, AWholeVersionTextRoundTrips) {
  const std::u32string text =
      U"$APP$:Kerfmill\r\n$VERMAC$:1.9.90$\r\n$URLINFO$:https://www.kerfmill.example.org/product/$\r\n"
      U"$URLMAC$:https://www.kerfmill.example.org/resources/update-1.9.90.zip$\r\n"
      U"$INFOMAC$:Works with Loopmere 2.#+#\tFaster\u00e4 export (Tonarbor too).$\r\n"
      U"$APP$:Tonarbor\n$VERMAC$:3.1$\n$URLMAC$:https://www.tonarbor.example.net/get$\n";
  const std::u32string encoded = encode(text);
  EXPECT_LT(encoded.size(), text.size());  // the addresses and names became tokens
  for (char32_t c : encoded) EXPECT_LE(static_cast<int64_t>(c), 255);
  EXPECT_EQ(decode(encoded), text);
}

TEST(Utf8, DecodesWhatItEncodesAndMarksMalformedBytes) {
  const std::u32string text = U"a\u00e9\u20ac\U0001F600\0z";
  EXPECT_EQ(DecodeUtf8(EncodeUtf8(text)), text);
  EXPECT_EQ(DecodeUtf8("\xff"
                       "a\xc3"),
            (std::u32string{0xFFFD, U'a', 0xFFFD}));
  EXPECT_EQ(DecodeUtf8("\xc0\xaf"), (std::u32string{0xFFFD, 0xFFFD}));              // overlong "/"
  EXPECT_EQ(DecodeUtf8("\xed\xa0\x80"), (std::u32string{0xFFFD, 0xFFFD, 0xFFFD}));  // a surrogate
}

// ---- The publishing tool ---------------------------------------------------

int runTool(const std::string& arguments) {
  const std::string command = std::string("'") + KERFMILL_SCRAMBLE_TOOL + "' " + arguments + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(ScrambleTool, PublishesWhatTheProgramDecodes) {
  test::TempDir dir;
  const std::string plain =
      "$APP$:Kerfmill\n$VERMAC$:1.9.90$\n$URLMAC$:https://www.kerfmill.example.org/resources/k.zip$\n"
      "$INFOMAC$:Notes for \xc3\x84 and \xc2\xbd.$\n";
  const std::string in = dir.write("plain.txt", std::vector<uint8_t>(plain.begin(), plain.end()));
  const std::string out = dir.file("downloadversion.txt");
  ASSERT_EQ(runTool("--site https://www.kerfmill.example.org/ '" + in + "' '" + out + "'"), 0);
  const std::u32string published = DecodeUtf8(readFile(out));
  const s::Result back = s::Convert(published, false, kSite);
  ASSERT_FALSE(back.refused);
  EXPECT_EQ(EncodeUtf8(back.text), plain);
  // And the tool reads it back the same way.
  const std::string again = dir.file("again.txt");
  ASSERT_EQ(runTool("--decode --site https://www.kerfmill.example.org/ < '" + out + "' > '" + again + "'"), 0);
  EXPECT_EQ(readFile(again), plain);
}

TEST(ScrambleTool, RefusesTextsTheProgramCouldNotRead) {
  test::TempDir dir;
  const auto write = [&](const std::string& name, const std::string& text) {
    return dir.write(name, std::vector<uint8_t>(text.begin(), text.end()));
  };
  // A character above the limit; one close to it that encodes above it; a
  // token written out, which the program would expand.
  for (const std::string& text :
       {std::string("notes \xe2\x82\xac"), std::string("\xc3\xaf\xc3\xaf\xc3\xaf\xc3\xaf"), std::string("a #$KM# b")}) {
    const std::string in = write("in.txt", text);
    EXPECT_EQ(runTool("'" + in + "' '" + dir.file("out.txt") + "'"), 1) << text;
  }
  EXPECT_EQ(runTool("--site http://insecure.example.org/ '" + write("ok.txt", "x") + "'"), 2);
}

}  // namespace
}  // namespace km
