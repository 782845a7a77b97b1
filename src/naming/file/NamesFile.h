#pragma once
// The names file ("Names.txt"): the naming window's whole text, as typed, in
// Windows-1252, with no header and no line end added. Written through a
// temporary file in the same folder that is renamed over the target, so a
// failed save leaves the old file as it was.

#include <string>
#include <string_view>

namespace km {

struct NamesFileResult {
  bool ok = false;
  std::string text;   // read: the file's text, as UTF-8
  std::string error;  // on failure: what went wrong, for the user
};

// Reads the whole file; a file that cannot be opened or read is a failure.
NamesFileResult readNamesFile(const std::string& nativePath);
// Writes `text` (UTF-8) as the file's whole content.
NamesFileResult writeNamesFile(const std::string& nativePath, std::string_view text);

}  // namespace km
