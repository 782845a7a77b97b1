#pragma once
// Windows-1252 text, one byte per character, to and from UTF-8. Our own
// table: bytes 00-7F and A0-FF are the characters of the same code, 80-9F
// the typographic characters of the code page, and the five bytes the code
// page leaves undefined (81, 8D, 8F, 90, 9D) stand for the control
// characters of the same code. So every byte string decodes, and decoding
// then encoding gives the same bytes again.

#include <string>
#include <string_view>

namespace km {

// Every byte becomes its character, written as UTF-8.
std::string decodeWindows1252(std::string_view bytes);
// True when Windows-1252 has a byte for `c`, so that `c` is written as itself
// and not as "?".
bool inWindows1252(char32_t c);
// Every character of the UTF-8 text becomes its byte; a character that
// Windows-1252 cannot hold, and every byte of a malformed UTF-8 sequence,
// is written as "?".
std::string encodeWindows1252(std::string_view utf8);

}  // namespace km
