// Long file names in messages, shortened in the middle.

#include <gtest/gtest.h>

#include <string>

#include "platform/ShortName.h"
#include "platform/Utf8.h"

namespace km {
namespace {

// The ellipsis takes one place of the limit and the rest is split between both ends, the odd one
// going to the front: a limit of 10 leaves 9, so 5 letters, the ellipsis, then 4.
TEST(ShortName, KeepsShortNamesAndBothEndsOfLongOnes) {
  struct Case {
    std::string name;
    size_t max;
    std::string shortened;
  };
  const std::string a5000(5000, 'a');
  const Case cases[] = {
      {"take_001.wav", 60, "take_001.wav"},
      {"", 60, ""},
      {"abcdefghij", 10, "abcdefghij"},
      {"abcdefghijk", 10, "abcde\u2026hijk"},
      {"take_001_" + a5000 + ".wav", 21, "take_001_a\u2026aaaaaa.wav"},
      // characters, not bytes: no letter is cut in two
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", 8, "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"},
      {"\u00e9\u00e9\u00e9\u00e9\u00e9x\u00e9\u00e9\u00e9", 5, "\u00e9\u00e9\u2026\u00e9\u00e9"},
  };
  for (const Case& c : cases) EXPECT_EQ(shortenedName(c.name, c.max), c.shortened) << c.name.substr(0, 40);
  const std::string message = shortenedName("take_001_" + a5000 + ".wav");
  // Counted after decoding, because the ellipsis is one character but three bytes in UTF-8.
  EXPECT_EQ(DecodeUtf8(message).size(), kMessageNameChars);
  EXPECT_EQ(message.substr(message.size() - 8), "aaaa.wav");
}

}  // namespace
}  // namespace km
