#pragma once
// The words that say why a file given to the main window (at the start, by
// "Open" or by a drop) was not opened.

#include <string>

#include "platform/FileRef.h"

namespace km {

// "Sorry, NAME was not opened: " followed by `why`, the file named as
// messages name it.
std::string notOpenedText(const FileRef& file, const std::string& why);

}  // namespace km
