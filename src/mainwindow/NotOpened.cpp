/*
 * Joins a file's name and a reason into one message.
 */
#include "mainwindow/NotOpened.h"

#include "platform/ShortName.h"

namespace km {

std::string notOpenedText(const FileRef& file, const std::string& why) {
  // No full stop is added after `why`.
  return "Sorry, " + messageFileName(file.nativePath()) + " was not opened: " + why;
}

}  // namespace km
