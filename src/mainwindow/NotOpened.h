#pragma once
// The words that say why a file given to the main window (at the start, by
// "Open" or by a drop) was not opened.

#include <string>

#include "platform/FileRef.h"

namespace km {

// "Sorry, NAME was not opened: " followed by `why`, the file named as
// messages name it.
std::string notOpenedText(const FileRef& file, const std::string& why);

// Why nothing that could be opened stands at `file`'s path: "it is a loop of
// symbolic links." where following its links never ends, else "there is no
// such file." (nothing there, or a link to nothing). Empty when something is
// there, and for a null reference.
std::string whyNothingThere(const FileRef& file);

}  // namespace km
