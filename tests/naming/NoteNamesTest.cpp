// Note names both ways, and the all-or-nothing conversion of a names list.

#include <gtest/gtest.h>

#include <string>

#include "naming/NamesList.h"
#include "naming/NoteNames.h"

namespace km {
namespace {

struct NameCase {
  const char* text;
  int64_t number;
};

TEST(NoteNames, NamesToNumbers) {
  // clang-format off
  const NameCase cases[] = {
      // The table's telling rows.
      {"c-2", 0}, {"c#-2", 1}, {"b-2", 11}, {"c-1", 12}, {"c0", 24}, {"c2", 48}, {"c3", 60},
      {"c#3", 61}, {"a3", 69}, {"c8", 120}, {"f#8", 126}, {"g8", 127},
      // Flats: the same number as the sharp below them.
      {"db-2", 1}, {"bb-1", 22}, {"eb3", 63}, {"bb7", 118}, {"db8", 121}, {"eb8", 123}, {"gb8", 126},
      {"DB3", 61},
      // Case, white space, one "_" and one "." do not matter.
      {"C3", 60}, {"  c3 ", 60}, {"\tc3\n", 60}, {"_c3", 60}, {"c_3", 60}, {"c3_", 60}, {"c.3", 60},
      {"_c.3", 60}, {"C#_3", 61},
      // Refused: two "_" or two ".", a "_" then a blank, the empty text, blanks, numbers.
      {"c__3", -1}, {"c..3", -1}, {"_ c3", -1}, {"", -1}, {"   ", -1}, {"60", -1},
      // Refused: forms that come close.
      {"c+3", -1}, {"c03", -1}, {"c 3", -1}, {"c-0", -1}, {"c9", -1}, {"c-3", -1}, {"cb3", -1}, {"fb3", -1},
      {"e#3", -1}, {"b#3", -1}, {"c##3", -1}, {"dbb3", -1}, {"h3", -1}, {"c", -1}, {"c3x", -1},
      // Octave 8 ends at g8.
      {"ab8", -1}, {"bb8", -1}, {"g#8", -1}, {"a8", -1}, {"a#8", -1}, {"b8", -1},
  };
  // clang-format on
  for (const NameCase& c : cases) EXPECT_EQ(NoteName2NoteNr(c.text), c.number) << '"' << c.text << '"';
}

TEST(NoteNames, NumbersToNames) {
  EXPECT_EQ(NoteNr2NoteName(0), "c-2");
  EXPECT_EQ(NoteNr2NoteName(11), "b-2");
  EXPECT_EQ(NoteNr2NoteName(12), "c-1");
  EXPECT_EQ(NoteNr2NoteName(24), "c0");
  EXPECT_EQ(NoteNr2NoteName(60), "c3");
  EXPECT_EQ(NoteNr2NoteName(61), "c#3");  // never a flat
  EXPECT_EQ(NoteNr2NoteName(127), "g8");
  for (const int64_t outside : {int64_t{128}, int64_t{-1}, int64_t{1000}, INT64_MIN, INT64_MAX})
    EXPECT_EQ(NoteNr2NoteName(outside), "") << outside;
}

TEST(NoteNames, EveryNameReadsBackAndThereAre181) {
  int accepted = 0;
  for (int64_t n = 0; n <= 127; ++n) {
    EXPECT_EQ(NoteName2NoteNr(NoteNr2NoteName(n)), n);
    ++accepted;
  }
  for (const char* flat : {"db", "eb", "gb", "ab", "bb"})
    for (int octave = -2; octave <= 8; ++octave) {
      const std::string name = flat + std::to_string(octave);
      const int64_t n = NoteName2NoteNr(name);
      if (n < 0) continue;
      ++accepted;
      // A flat reads as the sharp one semitone below, which is what is written back.
      EXPECT_EQ(NoteName2NoteNr(NoteNr2NoteName(n)), n) << name;
      EXPECT_NE(NoteNr2NoteName(n).find('#'), std::string::npos) << name;
    }
  EXPECT_EQ(accepted, 181);
}

struct ConversionCase {
  const char* text;
  const char* converted;  // nullptr: the text stays as it was
};

template <size_t N, typename Convert>
void expectConversions(const ConversionCase (&cases)[N], Convert convert) {
  for (const ConversionCase& c : cases) {
    const std::optional<std::string> result = convert(c.text);
    if (c.converted) {
      ASSERT_TRUE(result) << '"' << c.text << '"';
      EXPECT_EQ(*result, c.converted) << '"' << c.text << '"';
    } else {
      EXPECT_FALSE(result) << '"' << c.text << "\" gave \"" << result.value_or("") << '"';
    }
  }
}

TEST(NamesListConversion, NamesToNumbers) {
  // clang-format off
  const ConversionCase cases[] = {
      {"c3 c#3 d3", "60 61 62"},
      {"C3 c_3 c.3", "60 60 60"},
      {"db3", "61"},
      {"d-2 g8", "02 127"},
      {"  c3 d3  ", "60 62"},
      {"", ""},
      {"   ", ""},
      // Any of the three names below 2 anywhere stops it.
      {"c3 c-2", nullptr}, {"c#-2 c3", nullptr}, {"c3 db-2 d3", nullptr},
      // Already numbers, a mixed list, an empty word, a word that is no note.
      {"60 61 62", nullptr}, {"c3 61", nullptr}, {"c3  d3", nullptr}, {"c3 x", nullptr},
  };
  // clang-format on
  expectConversions(cases, convertNamesToNumbers);
}

TEST(NamesListConversion, NumbersToNames) {
  // clang-format off
  const ConversionCase cases[] = {
      {"60 61 62", "c3 c#3 d3"},
      {"0.5 1 60.9", "c-2 c#-2 c3"},
      {"60 128 62", "c3  d3"},  // an empty word inside keeps its two blanks
      {"128 60", "c3"},
      {"60 128", "c3"},
      {"128", ""},
      {"1e400 60", "c3"},  // far above 127: an empty word
      {"60abc", "c3"},     // the leading number counts
      {"", ""},
      {"   ", ""},
      // Not above 0: zero, negatives, words without a number, an empty word.
      {"60 0", nullptr}, {"-1 60", nullptr}, {"c3 c#3 d3", nullptr}, {"60 c3", nullptr},
      {"60  61", nullptr}, {"inf", nullptr}, {"nan", nullptr}, {".", nullptr},
  };
  // clang-format on
  expectConversions(cases, convertNumbersToNames);
}

TEST(NamesListConversion, EveryAllowedNumberRoundTrips) {
  // Names to numbers stops below 2, so the round trip covers 2 .. 127.
  std::string numbers;
  for (int n = 2; n <= 127; ++n) numbers += (n < 10 ? " 0" : " ") + std::to_string(n);
  numbers.erase(0, 1);
  const auto names = convertNumbersToNames(numbers);
  ASSERT_TRUE(names);
  EXPECT_EQ(namesWordCount(*names), 126);
  const auto back = convertNamesToNumbers(*names);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, numbers);
}

TEST(NamesList, WordsAndTrim) {
  EXPECT_EQ(trimWhite(" \t c3 d3 \r\n"), "c3 d3");
  EXPECT_EQ(trimWhite(" \t\n "), "");
  NamesList list;
  list.setText("  c3 d3 ");
  EXPECT_EQ(list.SampleCDNames, "c3 d3");
  EXPECT_EQ(list.Regionwithnames, 2);
  list.setText("c3  d3");  // two blanks hold an empty word
  EXPECT_EQ(list.Regionwithnames, 3);
  EXPECT_EQ(list.word(2), "");
  EXPECT_EQ(list.word(3), "d3");
  list.setText("c3\nd3");  // a line end separates no words
  EXPECT_EQ(list.Regionwithnames, 1);
  list.setText("   ");
  EXPECT_EQ(list.SampleCDNames, "");
  EXPECT_EQ(list.Regionwithnames, 0);
  EXPECT_TRUE(namesWords("").empty());
  EXPECT_EQ(namesWords("a  b").size(), 3u);
}

}  // namespace
}  // namespace km
