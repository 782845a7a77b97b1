/*
 * Builds the file type records once and keeps them in a single store that lives until the program
 * ends. Initialize() fills it. The accessors then hand out shared pointers to the very objects the
 * registry was given, so code comparing pointers sees one identity per type.
 */
#include "session/FileTypes.h"

namespace km {
namespace {

struct Holders {
  std::shared_ptr<const FileTypeRecord> pTextfile, pwavefiles, pSpecialFolder, pAudioAiff;
  std::vector<std::shared_ptr<const FileTypeRecord>> pAllFileTypes;
};

// Made on the first call, so it is ready whenever another file's start-up code asks for it.
Holders& holders() {
  static Holders h;
  return h;
}

// Every field is set while the record is still mutable; callers receive it as const.
std::shared_ptr<const FileTypeRecord> make(const char* name, const char* exts, const char* macType,
                                           const char* macCreator, const char* conformsTo, const char* uti) {
  auto r = std::make_shared<FileTypeRecord>();
  r->name = name;
  r->extensions = exts;
  r->macType = macType;
  r->macCreator = macCreator;
  r->mimeType = "";
  r->imported = true;
  r->conformsTo = conformsTo;
  r->uti = uti;
  return r;
}

// The holder must be a member of the store. After the move r is empty, so the list and the
// registry are both fed from the holder.
void keepAndRegister(std::shared_ptr<const FileTypeRecord>& holder, std::shared_ptr<const FileTypeRecord> r) {
  holder = std::move(r);
  holders().pAllFileTypes.push_back(holder);
  FileTypeRegistry::instance().add(holder);
}

}  // namespace

void FileTypes::Initialize() {
  auto& h = holders();
  // The text record is made first, so its presence stands for the whole set.
  if (h.pTextfile) return;  // start-up calls this once; a second call changes nothing
  keepAndRegister(h.pTextfile, make("text", "txt", "TEXT", "R*ch", "public.content", "public.text"));
  keepAndRegister(h.pwavefiles,
                  make("wavefiles", "wav", "WAVE", "Krfm", "public.audio", "com.microsoft.waveform-audio"));
  keepAndRegister(h.pSpecialFolder, make("SpecialFolder", "", "fold", "fold", "", ""));
  keepAndRegister(h.pAudioAiff, make("audio/aiff", ".aiff;.aif;.aifc;.cdda", "AIFF", "", "", ""));
}

std::shared_ptr<const FileTypeRecord> FileTypes::Textfile() { return holders().pTextfile; }
std::shared_ptr<const FileTypeRecord> FileTypes::wavefiles() { return holders().pwavefiles; }
std::shared_ptr<const FileTypeRecord> FileTypes::SpecialFolder() { return holders().pSpecialFolder; }
std::shared_ptr<const FileTypeRecord> FileTypes::AudioAiff() { return holders().pAudioAiff; }
const std::vector<std::shared_ptr<const FileTypeRecord>>& FileTypes::AllFileTypes() { return holders().pAllFileTypes; }

}  // namespace km
