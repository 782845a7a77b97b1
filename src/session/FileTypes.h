#pragma once
// The program's four document file types, registered once at start-up.
// Everywhere else a type is named by its name text: "text", "wavefiles",
// "audio/aiff" (and "SpecialFolder", which nothing uses).

#include <memory>
#include <vector>

#include "platform/FileTypeRegistry.h"

namespace km {

class FileTypes {
 public:
  // Builds the four records in the order text, wavefiles, SpecialFolder,
  // audio/aiff, and registers each with the registry once it is complete.
  static void Initialize();

  // The very record held for each type; null before Initialize().
  static std::shared_ptr<const FileTypeRecord> Textfile();
  static std::shared_ptr<const FileTypeRecord> wavefiles();
  static std::shared_ptr<const FileTypeRecord> SpecialFolder();
  static std::shared_ptr<const FileTypeRecord> AudioAiff();

  // Every record in the order of definition.
  static const std::vector<std::shared_ptr<const FileTypeRecord>>& AllFileTypes();
};

}  // namespace km
