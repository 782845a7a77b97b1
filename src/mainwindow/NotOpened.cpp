#include "mainwindow/NotOpened.h"

#include <cerrno>
#include <sys/stat.h>

#include "platform/ShortName.h"

namespace km {

std::string notOpenedText(const FileRef& file, const std::string& why) {
  return "Sorry, " + messageFileName(file.nativePath()) + " was not opened: " + why;
}

std::string whyNothingThere(const FileRef& file) {
  if (file.isNull()) return {};
  struct stat info {};
  if (::stat(file.nativePath().c_str(), &info) == 0) return {};
  // The file system gives up on a chain of links that leads back into
  // itself; it is there as links, but leads to no file.
  if (errno == ELOOP) return "it is a loop of symbolic links.";
  return "there is no such file.";
}

}  // namespace km
