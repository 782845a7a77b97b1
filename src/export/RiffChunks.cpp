#include "export/RiffChunks.h"

#include <cctype>

#include "export/WavToolSupport.h"
#include "platform/Progress.h"

namespace km {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool sameNoCase(const uint8_t* bytes, const char* tag) {
  for (int i = 0; i < 4; ++i)
    if (std::toupper(bytes[i]) != tag[i]) return false;
  return true;
}

}  // namespace

std::string normaliseChunkId(const uint8_t id[4]) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(std::tolower(id[i])));
  size_t b = 0, e = s.size();
  while (b < e && isSpace(s[b])) ++b;
  while (e > b && isSpace(s[e - 1])) --e;
  return s.substr(b, e - b);
}

bool readRiffWaveForm(FileStream& file) {
  uint8_t head[12];
  if (!file.readAt(0, head, 12)) return false;
  return sameNoCase(head, "RIFF") && sameNoCase(head + 8, "WAVE");
}

RiffWalker::RiffWalker(FileStream& file) : file_(file), length_(file.length()) {}

RiffStep RiffWalker::next(RiffChunk& chunk) {
  // One cooperative yield after every chunk, as every long loop does.
  if (started_) letEventLoopRun(0);
  started_ = true;
  if (length_ < 0) return RiffStep::Malformed;
  if (pos_ >= length_) return RiffStep::End;
  if (length_ - pos_ < 8) return RiffStep::Malformed;
  uint8_t h[8];
  if (!file_.readAt(pos_, h, 8)) return RiffStep::Malformed;
  chunk.id = normaliseChunkId(h);
  chunk.size = static_cast<int32_t>(le32(h + 4));
  chunk.header = pos_;
  chunk.payload = pos_ + 8;
  if (chunk.size < 0) return RiffStep::Malformed;
  chunk.fits = chunk.size <= length_ - chunk.payload;
  pos_ = chunk.payload + chunk.size + (chunk.size & 1);
  return RiffStep::Chunk;
}

bool readPcmFormat(FileStream& file, const RiffChunk& chunk, int64_t& channels, int64_t& bitsPerSample) {
  uint8_t fmt[16];
  if (chunk.size < 16 || !chunk.fits || !file.readAt(chunk.payload, fmt, 16)) return false;
  if (static_cast<int16_t>(le16(fmt)) > 1) return false;
  channels = static_cast<int16_t>(le16(fmt + 2));
  bitsPerSample = static_cast<int16_t>(le16(fmt + 14));
  return true;
}

std::optional<int64_t> readSamplerLoopCount(FileStream& file, const RiffChunk& chunk) {
  uint8_t head[36];
  if (chunk.size < 36 || !chunk.fits || !file.readAt(chunk.payload, head, 36)) return std::nullopt;
  const int64_t loops = static_cast<int32_t>(le32(head + 28));
  if (loops > (static_cast<int64_t>(chunk.size) - 36) / 24) return std::nullopt;
  return loops;
}

int64_t findChunkPayload(FileStream& file, const std::string& id) {
  const int64_t entry = file.position();
  int64_t found = 0;
  if (readRiffWaveForm(file)) {
    RiffWalker walk(file);
    RiffChunk c;
    while (walk.next(c) == RiffStep::Chunk) {
      if (c.id == id) {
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
