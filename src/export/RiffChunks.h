#pragma once
// The RIFF chunk walk over a RIFF/WAVE file, and the chunk locators built on
// it. The walk goes from offset 12 to the file's physical end (not to the end
// the RIFF size gives): each chunk is a 4-byte id, a signed 32-bit size, the
// payload and a pad byte after an odd size. Ids are compared lower-cased and
// trimmed, so "fmt " matches "fmt".

#include <cstdint>
#include <optional>
#include <string>

#include "export/FileStream.h"

namespace km {

// The four id bytes taken as characters, lower-cased, white space trimmed at both ends.
std::string normaliseChunkId(const uint8_t id[4]);

// True when the file begins with "RIFF", a size and "WAVE" (any letter case).
bool readRiffWaveForm(FileStream& file);

struct RiffChunk {
  std::string id;       // normalised
  int32_t size = 0;     // as the size field says
  int64_t header = 0;   // offset of the id
  int64_t payload = 0;  // offset of the first payload byte
  bool fits = false;    // the payload lies wholly inside the file
};

enum class RiffStep {
  Chunk,      // `chunk` holds the next chunk
  End,        // the walk reached the physical end of the file
  Malformed,  // a negative size, a chunk header cut off by the end, or a read error
};

// One forward pass over the chunks. Every call reads one 8-byte header; the
// walk moves on from the payload offset, so what a caller reads inside a
// payload never disturbs it. A negative size ends the walk as Malformed, so
// the walk always ends.
class RiffWalker {
 public:
  explicit RiffWalker(FileStream& file);
  RiffStep next(RiffChunk& chunk);
  int64_t fileLength() const { return length_; }

 private:
  FileStream& file_;
  int64_t pos_ = 12;
  int64_t length_ = 0;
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
