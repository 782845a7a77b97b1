#include "export/WavTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "export/RiffChunks.h"
#include "export/WavHeader.h"
#include "export/WavToolSupport.h"
#include "platform/Endian.h"
#include "session/SampleCodec.h"

namespace km {
namespace {

// Opens a file that a tool may rewrite: it must exist as a writable regular
// file in a writable folder, be no session file, and begin as RIFF/WAVE.
bool openToolTarget(const std::string& path, const ProtectedFile& session, FileStream& f) {
  if (checkToolTarget(path) != FileCheck::Ok || !folderWritable(path)) return false;
  if (leadsTo(path, session)) return false;
  if (!f.openRead(path)) return false;
  return readRiffWaveForm(f);
}

struct Piece {
  int64_t from = 0;  // offset in the old file
  int64_t count = 0;
  bool pad = false;  // one zero byte follows
};

}  // namespace

bool HeaderReduce(const std::string& path, bool samplerFirst, const ProtectedFile& session) {
  FileStream src;
  if (!openToolTarget(path, session, src)) return false;

  static const char* const kKinds[] = {"fmt", "data", "smpl", "inst", "acid"};
  std::vector<Piece> kept[5];
  RiffWalker walk(src);
  RiffChunk c;
  while (walk.next(c)) {
    for (int k = 0; k < 5; ++k) {
      if (c.id() != kKinds[k]) continue;
      // A kept chunk that claims more bytes than the file holds: the file is
      // cut off, and rewriting it would drop or invent data.
      if (!c.fits()) return false;
      kept[k].push_back({c.header, c.size + 8, (c.size & 1) != 0});
    }
  }
  // A walk that ends at a cut-off header or a negative size keeps the chunks
  // found before it: the rest is the junk this tool strips. Without a data
  // chunk before that point the samples may lie in what follows, so the file
  // is left alone rather than emptied.
  if (walk.endedAtBadHeader() && kept[1].empty()) return false;

  const int order[2][5] = {{0, 1, 2, 3, 4}, {0, 2, 3, 1, 4}};
  const int* o = order[samplerFirst ? 1 : 0];
  int64_t total = 12;
  for (int i = 0; i < 5; ++i)
    for (const Piece& p : kept[o[i]]) total += p.count + (p.pad ? 1 : 0);
  if (total - 8 > kMaxRiffSize) return false;

  return rewriteThroughTemp(path, src, session, [&](SafeFileWriter& out) {
    uint8_t head[12];
    std::memcpy(head, "RIFF", 4);
    storeLE32(head + 4, static_cast<uint32_t>(total - 8));
    std::memcpy(head + 8, "WAVE", 4);
    if (!out.append(head, 12)) return false;
    int64_t pos = 12;
    const uint8_t zero = 0;
    for (int i = 0; i < 5; ++i) {
      for (const Piece& p : kept[o[i]]) {
        if (!out.stream().copyFrom(src, p.from, pos, p.count)) return false;
        pos += p.count;
        if (p.pad) {
          if (!out.stream().writeAt(pos, &zero, 1)) return false;
          pos += 1;
        }
      }
    }
    return pos == total;
  });
}

bool TruncateTool(const std::string& path, const ProtectedFile& session) {
  FileStream src;
  if (!openToolTarget(path, session, src)) return false;

  int64_t c = 0, bits = 0, d = 0, s = 0, e = 0;
  // A walk that ends at a cut-off header or a negative size keeps what it
  // found before; those bytes stay in the tail as they are. A chunk that runs
  // past the end of the file is used only when the tool does not need it.
  RiffWalker walk(src);
  RiffChunk ch;
  while (walk.next(ch)) {
    if (ch.id() == "fmt") {
      if (!readPcmFormat(src, ch, c, bits)) return false;
    } else if (ch.id() == "data") {
      if (!ch.fits()) return false;  // cut off: the rewrite would have to invent bytes
      d = ch.payload;
      s = ch.size;
    } else if (ch.id() == "smpl") {
      const std::optional<int64_t> loops = readSamplerLoopCount(src, ch);
      if (!loops) return false;
      for (int64_t i = 0; i < *loops; ++i) {
        uint8_t end[4];
        if (!src.readAt(ch.payload + 36 + 24 * i + 12, end, 4)) return false;
        e = std::max<int64_t>(e, static_cast<int32_t>(loadLE32(end)));
        if ((i & 1023) == 1023) letEventLoopRun(0);
      }
    }
  }
  if (!(bits > 0 && c > 0 && s > 0 && e > 0 && d > 0)) return false;

  const int64_t b = (bits + 7) / 8;
  const int64_t frame = c * b;
  const int64_t n = e * frame;
  if (s - n < 1) return false;

  const int64_t length = walk.fileLength();
  const int64_t tailFrom = std::min(length, d + s + (s & 1));
  const int64_t headLen = d - 4;
  const int64_t newLength = headLen + 4 + n + (n & 1) + (length - tailFrom);
  if (newLength - 8 > kMaxRiffSize) return false;

  return rewriteThroughTemp(path, src, session, [&](SafeFileWriter& out) {
    FileStream& t = out.stream();
    uint8_t word[4];
    if (!t.copyFrom(src, 0, 0, headLen)) return false;
    storeLE32(word, static_cast<uint32_t>(n));
    if (!t.writeAt(headLen, word, 4)) return false;
    if (!t.copyFrom(src, d, d, n)) return false;
    int64_t pos = d + n;
    if (n & 1) {
      const uint8_t zero = 0;
      if (!t.writeAt(pos, &zero, 1)) return false;
      pos += 1;
    }
    if (!t.copyFrom(src, tailFrom, pos, length - tailFrom)) return false;
    storeLE32(word, static_cast<uint32_t>(newLength - 8));
    return t.writeAt(4, word, 4);
  });
}

bool NewNormalizeTool(const std::string& path, const SessionModel& model, Progress& progress) {
  const double full = fullScale(model.BitDepth);
  FileCheck check = checkToolTarget(path);
  if (check == FileCheck::NoPath || check == FileCheck::Missing || check == FileCheck::Folder) {
    progress.VerlaufDerArbeit(0, 0);
    return false;
  }
  // The session's own file is this tool's one use, while the session buffer
  // still holds that file's samples (nothing converted in memory).
  const ProtectedFile session = model.convertiondone ? model.sessionFile() : ProtectedFile{};
  if (leadsTo(path, session)) return false;
  FileStream src;
  if (!openToolTarget(path, {}, src)) return false;

  int64_t w = 0, channels = 0, start = 0, end = 0;
  // This tool writes the recording itself: every chunk must lie inside the
  // file and the walk must reach the end cleanly.
  RiffWalker walk(src);
  RiffChunk ch;
  while (walk.next(ch)) {
    if (!ch.fits()) return false;
    if (ch.id() == "fmt") {
      if (!readPcmFormat(src, ch, channels, w)) return false;
    } else if (ch.id() == "data") {
      start = ch.payload;
      end = start + ch.size;
    }
  }
  if (walk.ending() != RiffEnd::Clean) return false;
  if (w != 8 && w != 16 && w != 24) {
    progress.VerlaufDerArbeit(0, 0);
    return false;
  }
  const int64_t dataLength = end - start;
  if (dataLength < 1) {  // no data chunk, or an empty one: nothing to do
    progress.VerlaufDerArbeit(0, 0);
    return true;
  }
  // The values come from the session buffer: it must hold exactly this data
  // in this format, and a peak above 0 must be known.
  if (w != model.BitDepth || channels != model.Channels || !model.hasBuffer() || dataLength != model.bufferSize() ||
      !(model.LautestesSampleInSession > 0) || full <= 0)
    return false;

  const double target = w == 8 ? full - 1 : w == 16 ? full - 128 : full - 32768;
  const double g = target / model.LautestesSampleInSession;
  const int64_t sampleBytes = w / 8;
  const uint8_t* in = model.dataalsmemoryblock->data();
  const int64_t length = walk.fileLength();

  bool ok = rewriteThroughTemp(path, src, session, [&](SafeFileWriter& out) {
    FileStream& t = out.stream();
    if (!t.copyFrom(src, 0, 0, start) || !t.copyFrom(src, end, end, length - end)) return false;
    // Samples are rewritten a block at a time; progress every 700000 samples.
    const int64_t blockSamples = 1 << 18;
    std::vector<uint8_t> block(static_cast<size_t>(blockSamples * sampleBytes));
    int64_t sampleNo = 1;
    const int64_t samples = dataLength / sampleBytes;
    for (int64_t first = 0; first < samples; first += blockSamples) {
      const int64_t count = std::min(blockSamples, samples - first);
      uint8_t* o = block.data();
      for (int64_t k = 0; k < count; ++k, ++sampleNo) {
        const int64_t off = (first + k) * sampleBytes;
        if (sampleNo % 700000 == 0) progress.VerlaufDerArbeit(end, start + off);
        const uint8_t* p = in + off;
        if (w == 8) {
          double v = std::trunc((static_cast<double>(p[0]) - 128) * g + 128);
          o[0] = static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
          o += 1;
        } else if (w == 16) {
          double v = std::trunc(static_cast<double>(loadI16(p)) * g);
          storeI16(o, static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)));
          o += 2;
        } else {
          double v = std::trunc(static_cast<double>(loadI24(p)) * g);
          storeI24(o, static_cast<int32_t>(std::clamp(v, -8388608.0, 8388607.0)));
          o += 3;
        }
      }
      if (!t.writeAt(start + first * sampleBytes, block.data(), count * sampleBytes)) return false;
    }
    // A trailing partial sample is copied as it stands.
    const int64_t whole = samples * sampleBytes;
    return t.copyFrom(src, start + whole, start + whole, dataLength - whole);
  });
  progress.VerlaufDerArbeit(0, 0);
  return ok;
}

}  // namespace km
