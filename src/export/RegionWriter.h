#pragma once
// Writing one region of the session buffer as a PCM WAV file: the 44-byte
// header, then the region's bytes straight from the session buffer, then a pad
// byte after an odd length. The file is written to a temporary file in the
// target folder, faded there when asked, and renamed into place only when it
// is complete; the session file itself is never written.

#include <cstdint>
#include <functional>
#include <string>

#include "export/RegionRange.h"
#include "session/SessionModel.h"

namespace km {

// The main window's fade settings as its controls hold them.
struct FadeSettings {
  bool fade = false;     // "Fade" checked
  std::string fadeIn;    // text of the fade-in field ("In:"), in frames
  std::string fadeOut;   // text of the fade-out field ("Out:"), in frames
  bool squared = false;  // the fade-type toggle: false linear, true squared
};

// A fade length typed as text: a decimal number (text that holds no finite
// number counts as 0), clamped to 0 .. frameCount, truncated toward zero.
int64_t fadeLengthFromText(const std::string& text, int64_t frameCount);

// Unticks "Fade" once a session format is known (Channels above 0); leaves
// it alone otherwise. Nothing in the program calls it.
void EntscheideFadeOptionen(const SessionModel& model, FadeSettings& fade);

// What the window passes to every region write.
struct ExportInputs {
  int64_t lastCell = 0;       // OverviewBuffers::lastCell()
  std::string SampleCDNames;  // the names list
  bool namesInUse = false;    // the "Sample CD" button shown bold
  FadeSettings fade;
  double xTreshold = 0;  // detection threshold, percent of full scale
};

struct WriteResult {
  enum class Status { NotWritten, Written, Failed };
  Status status = Status::NotWritten;
  std::string path;     // the region file's path (when one was built)
  std::string message;  // for a failure: what the user is told
  bool written() const { return status == Status::Written; }
  bool failed() const { return status == Status::Failed; }
};

// Decides when a finished region file may take its place: runs `commit` (the
// rename of the complete temporary file over the target) when it is this
// file's turn and returns what it returned, or returns false without running
// it when the file is not to appear at all. Without a gate the file is
// committed as soon as it is complete.
using CommitGate = std::function<bool(const std::function<bool()>& commit)>;

// Writes bytes [startByte, endByte) of the session buffer to `path` with the
// given bits-per-sample field, faded with `fade` when it is on. An empty or
// out-of-range span writes nothing, and so does a file that `gate` does not
// let in. Used for every region file and for the preview's export of one
// region.
WriteResult writeRegionFile(const SessionModel& model, int64_t startByte, int64_t endByte, const std::string& path,
                            int64_t bitsPerSampleField, const FadeSettings& fade, const CommitGate& gate = {});

// Writes region `number` under its region file name next to the session file;
// recomputes and stores blockalign and bytespersecond. Bits per sample read 20
// for a 20-bit source held as 24 bits.
WriteResult WriteWavRegion(SessionModel& model, const ExportInputs& inputs, int64_t startByte, int64_t endByte,
                           int64_t number);

// The region file write of WriteWavRegion without its change to the model:
// several regions may be written this way at once, from different threads,
// while nothing changes the model.
WriteResult writeNumberedRegion(const SessionModel& model, const ExportInputs& inputs, int64_t startByte,
                                int64_t endByte, int64_t number, const CommitGate& gate = {});
// The format fields WriteWavRegion stores: blockalign and bytespersecond.
void storeRegionFormat(SessionModel& model);
// True when a mapped region holds more than one frame, so that it is written.
bool regionIsWritten(const SessionModel& model, const RegionByteRange& range);

// Maps the region of cells startCell .. endCell into `range` and, with
// `write` set and more than one frame in the range, writes it.
WriteResult ExportRegion(SessionModel& model, const ExportInputs& inputs, RegionByteRange& range, int64_t startCell,
                         int64_t endCell, int64_t number, bool write);

}  // namespace km
