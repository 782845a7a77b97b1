#include "naming/file/NamesFile.h"

#include <cerrno>
#include <new>

#include "export/FileStream.h"
#include "export/SafeFileWriter.h"
#include "naming/Windows1252.h"

namespace km {

namespace {

std::string fileNameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

NamesFileResult failure(const std::string& what, const std::string& path, int err) {
  NamesFileResult result;
  // A read that comes up short without an error code met a file that shrank.
  result.error = "Sorry, could not " + what + " " + fileNameOf(path) + ": " + errorText(err ? err : EIO);
  return result;
}

}  // namespace

NamesFileResult readNamesFile(const std::string& nativePath) {
  FileStream file;
  if (!file.openRead(nativePath)) return failure("read", nativePath, file.error());
  const int64_t length = file.length();
  if (length < 0) return failure("read", nativePath, file.error());
  try {
    std::string bytes(static_cast<size_t>(length), '\0');
    if (length > 0 && !file.readAt(0, bytes.data(), length)) return failure("read", nativePath, file.error());
    NamesFileResult result;
    result.text = decodeWindows1252(bytes);
    result.ok = true;
    return result;
  } catch (const std::bad_alloc&) {
    return failure("read", nativePath, ENOMEM);
  }
}

NamesFileResult writeNamesFile(const std::string& nativePath, std::string_view text) {
  const std::string bytes = encodeWindows1252(text);
  SafeFileWriter writer(nativePath);
  if (!writer.begin() || !writer.append(bytes.data(), static_cast<int64_t>(bytes.size())) || !writer.commit())
    return failure("write", nativePath, writer.error());
  NamesFileResult result;
  result.ok = true;
  return result;
}

}  // namespace km
