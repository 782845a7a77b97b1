/*
 * Answers questions about a RIFF/WAVE file by walking its chunks. A locator checks the form first,
 * then steps a RiffWalker until an id matches and returns that chunk's payload offset. The two
 * field readers take a chunk that a walk has delivered and load numbers from the start of its
 * payload.
 */
#include "export/RiffChunks.h"

#include "export/WavToolSupport.h"
#include "platform/Endian.h"
#include "platform/Progress.h"

namespace km {

bool readRiffWaveForm(FileStream& file) {
  StreamSource source(file);
  return formIs(source, "RIFF", "WAVE");
}

bool RiffWalker::next(RiffChunk& chunk) {
  // One cooperative yield after every chunk, as every long loop does.
  if (started_) letEventLoopRun(0);
  // Set by the first call, so the yield comes before the second and later steps, not before the
  // first.
  started_ = true;
  return cursor_.next(chunk);
}

bool readPcmFormat(FileStream& file, const RiffChunk& chunk, int64_t& channels, int64_t& bitsPerSample) {
  uint8_t fmt[16];
  // The size is tested before the read, so bytes of a following chunk are not taken for format
  // fields.
  if (chunk.size < 16 || !chunk.fits() || !file.readAt(chunk.payload, fmt, 16)) return false;
  if (static_cast<int16_t>(loadLE16(fmt)) > 1) return false;
  channels = static_cast<int16_t>(loadLE16(fmt + 2));
  bitsPerSample = static_cast<int16_t>(loadLE16(fmt + 14));
  return true;
}

std::optional<int64_t> readSamplerLoopCount(FileStream& file, const RiffChunk& chunk) {
  uint8_t head[36];
  if (chunk.size < 36 || !chunk.fits() || !file.readAt(chunk.payload, head, 36)) return std::nullopt;
  const int64_t loops = static_cast<int32_t>(loadLE32(head + 28));
  // A size of 84 leaves room for (84 - 36) / 24 = 2 records, so a count of 3 is refused. A
  // negative count passes.
  if (loops > (chunk.size - 36) / 24) return std::nullopt;
  return loops;
}

int64_t findChunkPayload(FileStream& file, const std::string& id) {
  const int64_t entry = file.position();
  // A payload starts at byte 20 or later, after the 12-byte form and an 8-byte header, so 0 can
  // mean absent.
  int64_t found = 0;
  if (readRiffWaveForm(file)) {
    RiffWalker walk(file);
    RiffChunk c;
    while (walk.next(c)) {
      if (c.id() == id) {
        found = c.payload;
        break;
      }
    }
  }
  file.seek(entry);
  return found;
}

int64_t GetFMTHeaderPosition(FileStream& file) { return findChunkPayload(file, "fmt"); }
int64_t GetDATAHeaderPosition(FileStream& file) { return findChunkPayload(file, "data"); }
int64_t GetSMPLHeaderPosition(FileStream& file) { return findChunkPayload(file, "smpl"); }
int64_t GetInstHeaderPosition(FileStream& file) { return findChunkPayload(file, "inst"); }

bool CheckifDATAAbschnittVorhanden(const std::string& path) {
  if (path.empty()) return false;
  FileCheck check = checkToolTarget(path);
  if (check != FileCheck::Ok) return false;
  FileStream f;
  if (!f.openRead(path)) return false;
  return GetDATAHeaderPosition(f) > 0;
}

}  // namespace km
