#pragma once
// What the WAV file tools share: the checks on the file they are given and
// the rewrite of a file through a temporary copy in its own folder.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/FileRef.h"
#include "platform/FileStream.h"
#include "platform/SafeFileWriter.h"

namespace km {

enum class FileCheck { Ok, NoPath, Missing, Folder, NotRegular, Locked };

// Whether a tool may work on the file at `path`. Locked means that its owner
// made it unwritable (see SafeFileWriter) or this process may not write it.
FileCheck checkToolTarget(const std::string& path);

// True when the folder of `path` lets this process create and rename files.
bool folderWritable(const std::string& path);

// Rewrites the file at `path`: `fill` writes the complete new contents into
// the temporary file, which then takes the old file's permission bits (and
// owner, where the process may give it) and replaces it. The old file stays as it was when `fill` or any step fails,
// and when `path` leads to the file `session` right before the rename.
bool rewriteThroughTemp(const std::string& path, FileStream& original, const ProtectedFile& session,
                        const std::function<bool(SafeFileWriter& out)>& fill);

}  // namespace km
