#pragma once
// The scrambled form of published version texts. Encoding replaces a few long
// strings (the maker's site addresses, the common address prefix and three
// product names) by short tokens and then raises every character's code by
// an offset that depends only on its position in the text; decoding lowers
// every code by the same offset and expands the tokens again.
//
// Everything that the program and whoever publishes version texts must share
// is in this header: the scheme's numbers and the token table. Changing any
// of them makes every published text unreadable.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace km::scrambler {

// ---- Scheme ----------------------------------------------------------------

// The highest character code accepted, in either direction.
inline constexpr int64_t kCharacterCodeLimit = 239;
// The constant part of every offset.
inline constexpr int64_t kFixedAddend = 11;
// Cycling counters A, B and C go back to 0 when they reach their period.
inline constexpr int64_t kPeriodA = 7;
inline constexpr int64_t kPeriodB = 5;
inline constexpr int64_t kPeriodC = 3;
// Marker counters D and E raise their marker while at their top value, then
// go on from their restart value.
inline constexpr int64_t kTopD = 4;
inline constexpr int64_t kRestartD = 1;
inline constexpr int64_t kTopE = 6;
inline constexpr int64_t kRestartE = 2;
// The counters' values at the first character of a text.
inline constexpr int64_t kStartA = 3;
inline constexpr int64_t kStartB = 0;
inline constexpr int64_t kStartC = 1;
inline constexpr int64_t kStartD = 0;
inline constexpr int64_t kStartE = 3;

// The offset at a position is kFixedAddend - a + b - c + d - e.
inline constexpr int64_t kSmallestOffset = kFixedAddend - (kPeriodA - 1) - (kPeriodC - 1) - 1;
inline constexpr int64_t kLargestOffset = kFixedAddend + (kPeriodB - 1) + 1;

static_assert(kSmallestOffset > 0, "every offset raises the code");
static_assert(kCharacterCodeLimit + kLargestOffset <= 255, "an encoded character always fits in one byte");
static_assert(kStartA >= 0 && kStartA <= kPeriodA && kStartB >= 0 && kStartB <= kPeriodB && kStartC >= 0 &&
                  kStartC <= kPeriodC,
              "cycling counters start inside their cycle");
static_assert(kStartD >= 0 && kStartD <= kTopD && kRestartD >= 0 && kRestartD <= kTopD && kStartE >= 0 &&
                  kStartE <= kTopE && kRestartE >= 0 && kRestartE <= kTopE,
              "marker counters reach their top value");

// ---- Token table -------------------------------------------------------------

// The maker's site when the setting holds no usable address; the program's
// own default of that setting is the same text.
inline constexpr std::string_view kDefaultMakerSiteURL = "https://kerfmill.example.org/";

// Rows in the order in which they are worked through; rows 1 and 2 expand to
// the maker's site, given to each call.
enum class Expansion { MakerResources, MakerSite, Fixed };
struct TokenRow {
  std::string_view token;
  Expansion expansion;
  std::string_view fixed;  // for Expansion::Fixed
};
inline constexpr std::array<TokenRow, 6> kTokenTable = {{
    {"#$MR#", Expansion::MakerResources, {}},  // the maker's site + "resources/"
    {"#$MS#", Expansion::MakerSite, {}},       // the maker's site
    {"#$W#", Expansion::Fixed, "https://www."},
    {"#$LM#", Expansion::Fixed, "Loopmere"},
    {"#$TA#", Expansion::Fixed, "Tonarbor"},
    {"#$KM#", Expansion::Fixed, "Kerfmill"},
}};

namespace detail {
constexpr bool isTokenShaped(std::string_view t) {
  return (t.size() == 4 || t.size() == 5) && t.substr(0, 2) == "#$" && t.back() == '#';
}
constexpr bool tokensWellFormed() {
  for (size_t i = 0; i < kTokenTable.size(); ++i) {
    if (!isTokenShaped(kTokenTable[i].token)) return false;
    for (size_t j = 0; j < kTokenTable.size(); ++j) {
      if (i != j && kTokenTable[j].token.find(kTokenTable[i].token) != std::string_view::npos) return false;
      if (kTokenTable[j].fixed.find(kTokenTable[i].token) != std::string_view::npos) return false;
    }
  }
  return true;
}
}  // namespace detail
static_assert(detail::tokensWellFormed(),
              "tokens are distinct, shaped #$..#, and none lies inside another token or an expansion");

// ---- Conversion ------------------------------------------------------------

struct Result {
  std::u32string text;   // the converted text; empty when refused
  bool refused = false;  // a character's code was above the limit (or, when decoding, below 0)
};

// Encodes (`encode` true) or decodes a text of Unicode code points, one
// character per code point. `makerSiteURL` is the expansion of row 2 (an
// https address ending in "/"). A refused text converts nothing: the result
// is empty and no token is expanded.
Result Convert(std::u32string_view text, bool encode, std::u32string_view makerSiteURL);

}  // namespace km::scrambler
