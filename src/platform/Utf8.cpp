/*
 * Converts between UTF-8 bytes and code points. Decoding and validation both step through the
 * bytes with decodeAt, so they agree on what is malformed. The encoder replaces the same
 * surrogates and too large values that decodeAt rejects.
 */
#include "platform/Utf8.h"

#include <cstdint>

namespace km {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The code point of the UTF-8 sequence at `bytes[i]` and its length in bytes;
// a length of 0 when the sequence is malformed, overlong or a surrogate.
size_t decodeAt(std::string_view bytes, size_t i, char32_t& cp) {
  const auto b0 = static_cast<unsigned char>(bytes[i]);
  size_t length = 0;
  char32_t minimum = 0;
  cp = 0;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    length = 2, cp = b0 & 0x1F, minimum = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    length = 3, cp = b0 & 0x0F, minimum = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    length = 4, cp = b0 & 0x07, minimum = 0x10000;
  }
  // Checked before the loop, so that a sequence cut off by the end of the text is refused without
  // reading past it. A stray continuation byte, or a lead byte from 0xF8 up, still has length 0
  // here.
  bool ok = length > 0 && i + length <= bytes.size();
  for (size_t k = 1; ok && k < length; ++k) {
    const auto b = static_cast<unsigned char>(bytes[i + k]);
    ok = isContinuation(b);
    cp = (cp << 6) | (b & 0x3F);
  }
  // The minimum catches overlong forms: C0 AF gives 0x2F, below 0x80, and is refused, while E2 82
  // AC gives 0x20AC and passes.
  ok = ok && cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
  return ok ? length : 0;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    char32_t cp = 0;
    const size_t length = decodeAt(bytes, i, cp);
    if (length == 0) {
      out += kReplacement;
      // Skips one byte only, so that a valid character after a broken lead byte survives: E2 41
      // gives U+FFFD, then 'A'.
      ++i;
      continue;
    }
    out += cp;
    i += length;
  }
  return out;
}

bool IsValidUtf8(std::string_view bytes) {
  char32_t cp = 0;
  for (size_t i = 0, length = 0; i < bytes.size(); i += length)
    if ((length = decodeAt(bytes, i, cp)) == 0) return false;
  return true;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    // Replaced before the length is chosen, so that the replacement goes out as three bytes.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

}  // namespace km
