/*
 * Converts text to and from a scrambled form. Encoding puts tokens in place of their expansions,
 * then raises each character code; decoding lowers the codes first and then expands the tokens.
 * Both directions start the counters at the same constants, so an offset depends on the position
 * alone.
 */
#include "update/Scrambler.h"

namespace km::scrambler {

namespace {

std::u32string ascii(std::string_view text) { return std::u32string(text.begin(), text.end()); }

std::u32string expansionOf(const TokenRow& row, std::u32string_view site) {
  switch (row.expansion) {
    case Expansion::MakerResources: return std::u32string(site) + U"resources/";
    case Expansion::MakerSite: return std::u32string(site);
    case Expansion::Fixed: break;
  }
  return ascii(row.fixed);
}

// Every occurrence of `from` in `text`, left to right, replaced by `to`.
void replaceAll(std::u32string& text, std::u32string_view from, std::u32string_view to) {
  // An empty `from`, as an empty site gives, would match at the same place forever.
  if (from.empty()) return;
  std::u32string out;
  size_t start = 0;
  for (size_t at = text.find(from); at != std::u32string::npos; at = text.find(from, start)) {
    out.append(text, start, at - start);
    out.append(to);
    start = at + from.size();
  }
  if (start == 0) return;
  out.append(text, start, std::u32string::npos);
  text = std::move(out);
}

// Raises (or lowers) every code by its position's offset. False when a
// character's code is above the limit, or a lowered code would be negative.
bool shift(std::u32string_view in, bool raise, std::u32string& out) {
  int64_t A = kStartA, B = kStartB, C = kStartC, D = kStartD, E = kStartE;
  out.clear();
  out.reserve(in.size());
  for (const char32_t ch : in) {
    const auto code = static_cast<int64_t>(ch);
    if (code > kCharacterCodeLimit) return false;
    // A, B and C wrap before use, so their period value never enters the offset; D and E do reach
    // their top value, which adds or takes away 1 there.
    if (A == kPeriodA) A = 0;
    if (B == kPeriodB) B = 0;
    if (C == kPeriodC) C = 0;
    const int64_t d = D == kTopD ? 1 : 0;
    const int64_t e = E == kTopE ? 1 : 0;
    const int64_t offset = kFixedAddend - A + B - C + d - e;
    const int64_t shifted = raise ? code + offset : code - offset;
    // Lowering code 7 by an offset of 10 would give -3, which no character can hold.
    if (shifted < 0) return false;
    out += static_cast<char32_t>(shifted);
    ++A;
    ++B;
    ++C;
    D = D == kTopD ? kRestartD : D + 1;
    E = E == kTopE ? kRestartE : E + 1;
  }
  return true;
}

}  // namespace

Result Convert(std::u32string_view text, bool encode, std::u32string_view makerSiteURL) {
  Result result;
  if (encode) {
    std::u32string replaced(text);
    // Each row works on what earlier rows left: were the site replaced first, the resources
    // address that begins with it would no longer be found.
    for (const TokenRow& row : kTokenTable) replaceAll(replaced, expansionOf(row, makerSiteURL), ascii(row.token));
    if (!shift(replaced, true, result.text)) return {{}, true};
    return result;
  }
  if (!shift(text, false, result.text)) return {{}, true};
  for (const TokenRow& row : kTokenTable) replaceAll(result.text, ascii(row.token), expansionOf(row, makerSiteURL));
  return result;
}

}  // namespace km::scrambler
