#pragma once
// The session: one recording held in memory in WAV sample layout (little-endian,
// interleaved, 8-bit unsigned with 128 as zero, 16/24-bit two's complement),
// its format, its file names and its peak level. The main window owns exactly
// one; every subsystem reads it and only the reader, the conversions and
// closing write it.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/ByteBuffer.h"
#include "platform/FileRef.h"

namespace km {

struct SessionModel {
  // The session buffer; null before the first load, 0 bytes after a close.
  std::unique_ptr<ByteBuffer> dataalsmemoryblock;
  // Raw view of the buffer's bytes (null without a buffer). Set only by
  // setBuffer, resizeBuffer and closeSession, so it always shows the buffer.
  uint8_t* dataalsmemoryblockpointer = nullptr;

  int64_t BitDepth = 0;  // 8, 16 or 24 as held in memory
  int64_t Channels = 0;
  int64_t xasamplingrate = 0;  // Hz
  int64_t blockalign = 0;      // bytes per frame
  int64_t bytespersecond = 0;
  bool is20bitfile = false;  // the file declared 20 bits (held as 24)

  // Largest sample magnitude in raw units; 0 = not measured.
  double LautestesSampleInSession = 0;
  bool convertiondone = false;   // changed in memory since it was read
  bool schonexportiert = false;  // all regions written since the load

  std::string longfilename;   // full native path; empty = no session
  std::string shortfilename;  // last path component
  // The file the session was read from, held open (read only) by the reader
  // from a successful load until the session is closed or replaced, so that
  // it stays known by its identity; none before a load and after a close.
  HeldFile sessionFileHeld;

  bool isLoaded() const { return !longfilename.empty(); }
  bool hasBuffer() const { return dataalsmemoryblock != nullptr; }
  int64_t bufferSize() const { return dataalsmemoryblock ? dataalsmemoryblock->size() : 0; }
  // The session file as the writers must leave it alone: by the identity of
  // the file held, which holds also after it was renamed or moved, and by
  // its path alone when none is held.
  ProtectedFile sessionFile() const { return {longfilename, sessionFileHeld}; }

  // Makes `buffer` (null: none) the session buffer.
  void setBuffer(std::unique_ptr<ByteBuffer> buffer) {
    dataalsmemoryblock = std::move(buffer);
    dataalsmemoryblockpointer = dataalsmemoryblock ? dataalsmemoryblock->data() : nullptr;
  }
  // Shrinks or grows the session buffer to `size` bytes, keeping its first bytes.
  void resizeBuffer(int64_t size) {
    dataalsmemoryblock->resize(size);
    dataalsmemoryblockpointer = dataalsmemoryblock->data();
  }

  // The model's share of closing a session: an empty buffer of 0 bytes, a null
  // view, empty names, no file held, not exported. The format fields, the peak level and
  // convertiondone keep their values. A large recording's pages go back to
  // the system with a few worker threads. The reader calls this on a
  // rejection when its caller gave no closeFile of its own; the main window's
  // CloseFile calls it and then clears the window's own state.
  void closeSession();

  // blockalign and bytespersecond from Channels, xasamplingrate and BitDepth
  // by the frame-size rule below, as the reader, the load pipeline and the
  // region writer compute them.
  void recomputeFrameSizes() {
    blockalign = frameBytes(Channels, BitDepth);
    bytespersecond = frameBytes(Channels * xasamplingrate, BitDepth);
  }

  // The frame-size rule: `count` samples of `bitDepth` bits take
  // count * bitDepth / 8 bytes (whole bytes, rounded toward zero).
  static int64_t frameBytes(int64_t count, int64_t bitDepth) { return count * bitDepth / 8; }
  // Bytes per frame of the format held in memory.
  int64_t frameBytes() const { return frameBytes(Channels, BitDepth); }
};

// Full scale of a bit depth: 2^(BitDepth-1) (128, 32768, 8388608).
inline double fullScale(int64_t bitDepth) {
  return bitDepth == 8 ? 128.0 : bitDepth == 16 ? 32768.0 : bitDepth == 24 ? 8388608.0 : 0.0;
}

}  // namespace km
