#pragma once
// The RIFF chunk walk over a RIFF/WAVE file open as a stream, and the chunk
// locators built on it. The walk itself (bounds, sizes, pad bytes, how it
// ends) is the one of session/RiffCursor.h; this adds the file as its source
// and a cooperative yield to the event loop after every chunk.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/FileStream.h"
#include "session/RiffCursor.h"

namespace km {

// An open file stream as the source of a walk; its length is taken once.
class StreamSource final : public ByteSource {
 public:
  explicit StreamSource(FileStream& file) : file_(file), length_(file.length()) {}
  int64_t length() override { return length_; }
  bool readAt(int64_t pos, uint8_t* dst, int64_t count) override { return file_.readAt(pos, dst, count); }

 private:
  FileStream& file_;
  int64_t length_;
};

// True when the file begins with "RIFF", a size and "WAVE" (any letter case).
bool readRiffWaveForm(FileStream& file);

// One forward pass over the chunks of a file from offset 12; lets the event
// loop run between two chunks.
class RiffWalker {
 public:
  explicit RiffWalker(FileStream& file) : source_(file), cursor_(source_) {}
  bool next(RiffChunk& chunk);
  RiffEnd ending() const { return cursor_.ending(); }
  bool endedAtBadHeader() const { return cursor_.endedAtBadHeader(); }
  int64_t fileLength() const { return cursor_.length(); }

 private:
  StreamSource source_;
  RiffCursor cursor_;
  bool started_ = false;
};

// Channels and bits per sample of a "fmt" chunk (both read signed). False,
// with both left alone, when the chunk holds fewer than 16 bytes, runs past
// the end of the file or cannot be read, or when its format tag, read signed,
// is above 1 (compressed or floating-point data).
bool readPcmFormat(FileStream& file, const RiffChunk& chunk, int64_t& channels, int64_t& bitsPerSample);

// The number of loop records of a "smpl" chunk (read signed; none when 0 or
// below). Nothing when the chunk's 36-byte head is cut off or cannot be read,
// or when it promises more 24-byte records than the chunk holds.
std::optional<int64_t> readSamplerLoopCount(FileStream& file, const RiffChunk& chunk);

// Payload offset of the first chunk with the given normalised id, or 0. The
// stream's position is as it was on entry, whatever the result.
int64_t findChunkPayload(FileStream& file, const std::string& id);
int64_t GetFMTHeaderPosition(FileStream& file);
int64_t GetDATAHeaderPosition(FileStream& file);
int64_t GetSMPLHeaderPosition(FileStream& file);
int64_t GetInstHeaderPosition(FileStream& file);

// True when the path names an existing, unlocked regular file that can be
// read, is a RIFF/WAVE file and holds a data chunk.
bool CheckifDATAAbschnittVorhanden(const std::string& path);

}  // namespace km
