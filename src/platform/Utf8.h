#pragma once
// UTF-8 text to Unicode code points and back.

#include <string>
#include <string_view>

namespace km {

// The code points of UTF-8 `bytes`; each byte of a malformed, overlong or
// surrogate sequence gives U+FFFD.
std::u32string DecodeUtf8(std::string_view bytes);
// True when `bytes` is well-formed UTF-8 throughout, so that DecodeUtf8
// replaces nothing (an encoded U+FFFD is well-formed).
bool IsValidUtf8(std::string_view bytes);
// `text` as UTF-8; a code point that no UTF-8 sequence can carry gives U+FFFD.
std::string EncodeUtf8(std::u32string_view text);

}  // namespace km
