#pragma once
// The session file reader: reads one WAV (RIFF/WAVE) or AIFF (FORM/AIFF) file
// of 8, 16, 20 or 24-bit PCM into the session buffer in WAV sample layout,
// sets the session format and names, and runs the chosen load conversions.
//
// A read ends in one of three ways:
//  - loaded: the session holds the new recording (ok is true);
//  - refused: nothing shown and the session not closed. A path that names no
//    regular file (missing, a folder, a FIFO, a device), an unreadable or empty
//    file, and a WAV file without a usable format chunk, channel count, bit
//    depth or sample data, or whose chunk walk ends at a size of 2 GiB or more
//    before the sample data. Except for a path that names no readable regular
//    file, the result says why, for a caller that tells the user;
//  - rejected: the session is closed (host.closeFile) and then the message is
//    shown in the status line; the message is also returned.
// Sizes read from the file are never trusted for allocation: the buffer holds
// the declared sample data length or the bytes that follow the data's start,
// whichever is less. No failure quits the program and none is thrown: a file
// that cannot be read or held in memory is rejected with its message.
// Exceptions from the host's callbacks and the progress interface pass through.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/FileRef.h"
#include "platform/Progress.h"
#include "session/SessionModel.h"

namespace km {

// What the reader takes from the main window.
struct SessionReadInputs {
  std::string pathField;      // the text of the path field (EditField1)
  bool handleAiff = false;    // the application's bolHandleAIFFFormat
  bool stereoToMono = false;  // "Stereo>Mono" (btnStereoToMono) is checked
  bool to16Bit = false;       // "24>16 bit" (btn24To16Bit) is checked
};

// The main window's operations that the reader calls at their place in a read.
struct SessionReaderHost {
  // Closes the session (the window's CloseFile); called in every rejection
  // before the message is shown. Empty: the reader closes the model itself
  // (SessionModel::closeSession).
  std::function<void()> closeFile;
  // Brings both overview buffers down to one element of value 0; called when
  // the file's form type has been accepted, before its chunks are walked.
  std::function<void()> resetOverview;
};

enum class SessionReadEnd { Loaded, Refused, Rejected };

struct SessionReadResult {
  bool ok = false;  // the reader's Boolean result: true exactly when loaded
  SessionReadEnd end = SessionReadEnd::Refused;
  std::string message;  // a rejection's status text (already shown); empty otherwise
  // Why a file was refused (not shown), completing "Sorry, <file> was not
  // opened: ", as "it is empty."; empty otherwise.
  std::string why;
  bool sessionClosed = false;  // closeFile ran
  // Set only when loaded: "Stereo>Mono" enabled exactly for a 2-channel file,
  // "24>16 bit" exactly for a 24-bit (or 20-bit) file. Otherwise the boxes stay
  // as they are (a rejection's CloseFile has enabled all three).
  std::optional<bool> stereoToMonoEnabled;
  std::optional<bool> to16BitEnabled;
};

// Why nothing that could be read stands at `file`'s path, in the words of
// the reader's reasons (completing "Sorry, <file> was not opened: "): "it is
// a loop of symbolic links." where following its links never ends, else
// "there is no such file." (nothing there, or a link to nothing). Empty when
// something is there, and for a null reference.
std::string whyNothingThere(const FileRef& file);

// Reads the session file at `path` into `model` (see above). Status and
// progress: "Loading N-Bit WAV-File, please wait..." / "Loading N-Bit
// AIFF-File, please wait..." before the samples, progress every 5 MiB (24-bit
// AIFF: every 15 MiB), then the bar hidden and the status line cleared; the
// conversions show their own. A loaded session's folder is cleared of the
// temporary files of writers that died (see removeStaleTemporaries).
SessionReadResult Einlesen_FuellePuffer(const std::string& path, SessionModel& model, Progress& progress,
                                        const SessionReadInputs& inputs, const SessionReaderHost& host = {});

// The 80-bit extended value of an AIFF sample rate (10 bytes in file order) as
// a double: (mantissa as a 64-bit integer) * 2^(exponent - 16383 - 63), an
// exponent of 32767 giving +-1.79769313486231e308.
double x80toDouble(const std::array<uint8_t, 10>& bytes);

}  // namespace km
