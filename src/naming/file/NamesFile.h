#pragma once
// The names file ("Names.txt"): the naming window's whole text, as typed, in
// Windows-1252, with no header and no line end added. Written through a
// temporary file in the same folder that is renamed over the target, so a
// failed save leaves the old file as it was.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/FileRef.h"

namespace km {

// The largest names file that is read, in bytes (1 MiB): a longer one is
// refused, so that no load makes the naming window hold and lay out more
// text than that; a text whose file would be larger is not saved either.
constexpr int64_t kNamesFileLimit = int64_t{1} << 20;

struct NamesFileResult {
  bool ok = false;
  std::string text;   // read: the file's text, as UTF-8
  std::string error;  // on failure: what went wrong, for the user
};

// Reads the whole file; a file that cannot be opened or read, or that is
// larger than kNamesFileLimit, is a failure.
NamesFileResult readNamesFile(const std::string& nativePath);
// Writes `text` (UTF-8) as the file's whole content. A path that leads to the
// session file `session` (through a link or a hard link, or under its new
// name when it was renamed: see leadsTo) is refused, and so is a text that
// takes more than kNamesFileLimit bytes in the file; then nothing is written.
NamesFileResult writeNamesFile(const std::string& nativePath, std::string_view text, const ProtectedFile& session = {});

}  // namespace km
