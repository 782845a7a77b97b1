#include "naming/file/NamesFile.h"

#include <cerrno>
#include <new>

#include "platform/FileStream.h"
#include "platform/SafeFileWriter.h"
#include "naming/Windows1252.h"
#include "platform/FileRef.h"
#include "platform/ShortName.h"

namespace km {

namespace {

NamesFileResult failure(std::string message) {
  NamesFileResult result;
  result.error = std::move(message);
  return result;
}

NamesFileResult failure(const std::string& what, const std::string& path, int err) {
  // A read that comes up short without an error code met a file that shrank.
  return failure("Sorry, could not " + what + " " + messageFileName(path) + ": " + errorText(err ? err : EIO));
}

// A names file over kNamesFileLimit: "Sorry, <name> <is> larger than 1 MiB,
// the limit for a names file. It was not <done>."
std::string overLimit(const std::string& path, const char* is, const char* done) {
  return "Sorry, " + messageFileName(path) + " " + is + " larger than 1 MiB, the limit for a names file. It was not " +
         done + ".";
}

}  // namespace

NamesFileResult readNamesFile(const std::string& nativePath) {
  FileStream file;
  if (!file.openRead(nativePath)) return failure("read", nativePath, file.error());
  const int64_t length = file.length();
  if (length < 0) return failure("read", nativePath, file.error());
  if (length > kNamesFileLimit) return failure(overLimit(nativePath, "is", "loaded"));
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

NamesFileResult writeNamesFile(const std::string& nativePath, std::string_view text, const ProtectedFile& session) {
  if (leadsTo(nativePath, session)) return failure(sessionFileRefusal(messageFileName(nativePath)));
  const std::string bytes = encodeWindows1252(text);
  // What could not be loaded again is not saved.
  if (static_cast<int64_t>(bytes.size()) > kNamesFileLimit) return failure(overLimit(nativePath, "would be", "saved"));
  // Checked against the session again right before the rename, as it may
  // have been renamed to this name meanwhile.
  SafeFileWriter writer(nativePath, session);
  if (!writer.begin() || !writer.append(bytes.data(), static_cast<int64_t>(bytes.size())) || !writer.commit())
    return writer.refusedKeptOff() ? failure(sessionFileRefusal(messageFileName(nativePath)))
                                   : failure("write", nativePath, writer.error());
  NamesFileResult result;
  result.ok = true;
  return result;
}

}  // namespace km
