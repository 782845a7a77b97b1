#include "naming/Windows1252.h"

#include <cstdint>

#include "platform/Utf8.h"

namespace km {

namespace {

// Characters of the bytes 80 to 9F. The undefined bytes keep their own code.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// The byte of a character, or -1 when the code page has none for it.
int byteOf(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i)
    if (kHighControls[i] == c) return 0x80 + i;
  return -1;
}

}  // namespace

bool inWindows1252(char32_t c) { return byteOf(c) >= 0; }

std::string decodeWindows1252(std::string_view bytes) {
  std::u32string text;
  text.reserve(bytes.size());
  for (const char b : bytes) {
    const auto u = static_cast<unsigned char>(b);
    text.push_back(u >= 0x80 && u <= 0x9F ? kHighControls[u - 0x80] : u);
  }
  return EncodeUtf8(text);
}

std::string encodeWindows1252(std::string_view utf8) {
  // A malformed UTF-8 byte decodes as U+FFFD, which the code page lacks too.
  std::string out;
  out.reserve(utf8.size());
  for (const char32_t c : DecodeUtf8(utf8)) {
    const int b = byteOf(c);
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

}  // namespace km
