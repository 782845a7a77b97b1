/*
 * Cuts names by code points rather than bytes, so that shortening never splits a UTF-8 sequence.
 */
#include "platform/ShortName.h"

#include "platform/FileRef.h"
#include "platform/Utf8.h"

namespace km {

std::string shortenedName(std::string_view name, size_t maxChars) {
  if (name.size() <= maxChars) return std::string(name);  // no more characters than bytes
  const std::u32string chars = DecodeUtf8(name);
  if (chars.size() <= maxChars) return std::string(name);
  if (maxChars < 3) return EncodeUtf8(chars.substr(0, maxChars));
  // With maxChars 60, tail is 29 and head 30, which with the ellipsis makes 60; an even limit
  // favours the head.
  const size_t tail = (maxChars - 1) / 2;
  const size_t head = maxChars - 1 - tail;
  return EncodeUtf8(chars.substr(0, head) + U'\u2026' + chars.substr(chars.size() - tail));
}

std::string messageFileName(const std::string& path) { return shortenedName(FileRef(path).name()); }

}  // namespace km
