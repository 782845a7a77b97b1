#pragma once
// File names in messages: a long name is shortened in its middle, so that a
// message box naming it still fits on the screen and both the start of the
// name and its ending (the region number, the extension) stay readable.

#include <cstddef>
#include <string>
#include <string_view>

namespace km {

// The longest name, in characters, that a message shows whole.
constexpr size_t kMessageNameChars = 60;

// `name` (UTF-8) as it stands when it has at most `maxChars` characters;
// otherwise its first and last characters with "…" between them, in
// `maxChars` characters all told.
std::string shortenedName(std::string_view name, size_t maxChars = kMessageNameChars);

// The file name part of `path`, shortened, as a message names the file.
std::string messageFileName(const std::string& path);

}  // namespace km
