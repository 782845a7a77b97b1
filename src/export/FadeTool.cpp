#include "export/FadeTool.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "export/RiffChunks.h"
#include "export/WavToolSupport.h"
#include "platform/Endian.h"
#include "session/SampleCodec.h"

namespace km {
namespace {

struct FadePlan {
  int64_t dataStart = 0;  // D
  int64_t frames = 0;     // N, whole frames present
  int64_t channels = 0;   // C
  int64_t bits = 0;       // B
  int64_t bytes = 0;      // b, bytes per sample
  int64_t nIn = 0;
  int64_t nOut = 0;
};

// The loop points of the sampler chunks: S, E and the last chunk's count L.
struct LoopLimits {
  int64_t earliestStart = 0;
  int64_t latestEnd = 0;
  int64_t lastCount = 0;
};

enum class Scan { Rejected, NothingToDo, Fade, IoError };

// The fade lengths for data laid out as `layout`, of which `present` bytes
// lie in the file, limited by the loop points.
Scan planLayout(const PcmDataLayout& layout, int64_t present, const LoopLimits& loops, int64_t fadeIn, int64_t fadeOut,
                FadePlan& plan) {
  const int64_t c = layout.channels, bits = layout.bitsPerSample;
  if (bits < 1 || c < 1 || layout.dataLength < 1) return Scan::Rejected;
  const int64_t b = wavContainerBytes(bits);
  if (b == 0) return Scan::NothingToDo;

  // Only the sample data actually present counts, in whole frames.
  const int64_t n =
      static_cast<int64_t>(static_cast<double>(present) / static_cast<double>(c) / static_cast<double>(b));
  const int64_t aIn = std::min(n, fadeIn);
  const int64_t aOut = std::min(n, fadeOut);
  const int64_t s = loops.earliestStart, e = loops.latestEnd, count = loops.lastCount;

  int64_t nIn;
  if (s >= 1) nIn = s < aIn ? s - 1 : aIn;
  else nIn = (s == 0 && count >= 1) ? 0 : aIn;
  int64_t nOut;
  if (e >= 1) nOut = (n - e < aOut) ? std::max<int64_t>(n - e - 1, 0) : aOut;
  else nOut = (e == 0 && count >= 1) ? 0 : aOut;

  plan = {layout.dataStart, n, c, bits, b, nIn, nOut};
  return (nIn >= 1 || nOut >= 1) ? Scan::Fade : Scan::NothingToDo;
}

// Reads the layout and the loop points from the file's chunks. A walk that
// ends at a cut-off header or a negative size keeps what it found before.
Scan planFade(FileStream& f, int64_t fadeIn, int64_t fadeOut, FadePlan& plan) {
  if (!readRiffWaveForm(f)) return Scan::Rejected;
  PcmDataLayout layout;
  LoopLimits loops;

  RiffWalker walk(f);
  RiffChunk ch;
  while (walk.next(ch)) {
    if (ch.id() == "fmt") {
      if (!readPcmFormat(f, ch, layout.channels, layout.bitsPerSample)) return Scan::Rejected;
    } else if (ch.id() == "data") {
      layout.dataStart = ch.payload;
      layout.dataLength = ch.size;
    } else if (ch.id() == "smpl") {
      const std::optional<int64_t> count = readSamplerLoopCount(f, ch);
      if (!count) return Scan::Rejected;
      loops.lastCount = *count;
      int64_t& s = loops.earliestStart;
      int64_t& e = loops.latestEnd;
      std::vector<uint8_t> rec;
      for (int64_t k = 0; k < *count;) {
        int64_t n = std::min<int64_t>(*count - k, 4096);
        rec.resize(static_cast<size_t>(n * 24));
        if (!f.readAt(ch.payload + 36 + 24 * k, rec.data(), n * 24)) return Scan::IoError;
        for (int64_t r = 0; r < n; ++r) {
          int32_t start = static_cast<int32_t>(loadLE32(rec.data() + 24 * r + 8));
          int32_t end = static_cast<int32_t>(loadLE32(rec.data() + 24 * r + 12));
          s = s == 0 ? start : std::min<int64_t>(s, start);
          e = e == 0 ? end : std::max<int64_t>(e, end);
        }
        k += n;
      }
    }
  }
  if (layout.dataStart < 1) return Scan::Rejected;
  const int64_t present = std::min(layout.dataLength, std::max<int64_t>(walk.fileLength() - layout.dataStart, 0));
  return planLayout(layout, present, loops, fadeIn, fadeOut, plan);
}

// Scales the samples of `frames` frames in `p` with the gain of each frame.
template <typename GainOf>
void scaleFrames(uint8_t* p, int64_t frames, int64_t channels, int64_t bits, int64_t firstFrame, GainOf gainOf) {
  for (int64_t i = 0; i < frames; ++i) {
    const double g = gainOf(firstFrame + i);
    for (int64_t k = 0; k < channels; ++k) {
      switch (bits) {
        case 8: {
          int64_t t = static_cast<int64_t>(static_cast<double>(static_cast<int>(p[0]) - 128) * g);
          p[0] = static_cast<uint8_t>(128 + t);
          p += 1;
          break;
        }
        case 16: {
          storeI16(p, static_cast<int16_t>(static_cast<double>(loadI16(p)) * g));
          p += 2;
          break;
        }
        case 20:
        case 24: {
          // Rounded down (toward minus infinity) by working on a number that
          // is never negative; a product of 0 gives 2^24, stored as 0 0 0.
          double x = static_cast<double>(loadI24(p)) * g;
          double y = x > 0 ? x : x + 16777216.0;
          storeLE24(p, static_cast<uint32_t>(static_cast<int64_t>(y)));
          p += 3;
          break;
        }
        case 32: {
          int32_t v = static_cast<int32_t>(loadLE32(p));
          storeLE32(p, static_cast<uint32_t>(static_cast<int32_t>(static_cast<double>(v) * g)));
          p += 4;
          break;
        }
        default: return;
      }
    }
  }
}

// Reads, scales and writes back the frames [first, first + count) of the data,
// a block at a time; frame index i of the range gets gainOf(i).
template <typename GainOf>
bool fadeRange(FileStream& f, const FadePlan& plan, int64_t firstFrame, int64_t count, GainOf gainOf) {
  const int64_t frameBytes = plan.channels * plan.bytes;
  const int64_t blockFrames = std::max<int64_t>(1, (int64_t(1) << 20) / frameBytes);
  std::vector<uint8_t> block;
  for (int64_t done = 0; done < count;) {
    int64_t n = std::min(blockFrames, count - done);
    block.resize(static_cast<size_t>(n * frameBytes));
    int64_t pos = plan.dataStart + (firstFrame + done) * frameBytes;
    if (!f.readAt(pos, block.data(), n * frameBytes)) return false;
    scaleFrames(block.data(), n, plan.channels, plan.bits, done, gainOf);
    if (!f.writeAt(pos, block.data(), n * frameBytes)) return false;
    done += n;
  }
  return true;
}

bool applyFade(FileStream& f, const FadePlan& plan, bool squared) {
  if (plan.nIn >= 1) {
    const double s = 1.0 / static_cast<double>(plan.nIn);
    auto gain = [s, squared](int64_t i) {
      double v = (static_cast<double>(i) + 1) * s - s;
      return squared ? v * v : v;
    };
    if (!fadeRange(f, plan, 0, plan.nIn, gain)) return false;
  }
  if (plan.nOut >= 1) {
    const double t = 1.0 / static_cast<double>(plan.nOut);
    const int64_t nOut = plan.nOut;
    // Entry j of the falling table is the rising value of step nOut - 1 - j.
    auto gain = [t, squared, nOut](int64_t j) {
      double v = (static_cast<double>(nOut - 1 - j) + 1) * t - t;
      return squared ? v * v : v;
    };
    if (!fadeRange(f, plan, plan.frames - plan.nOut, plan.nOut, gain)) return false;
  }
  return true;
}

}  // namespace

FadeResult fadeOpenFile(FileStream& file, const PcmDataLayout& layout, int64_t fadeIn, int64_t fadeOut, bool squared) {
  FadePlan plan;
  switch (planLayout(layout, layout.dataLength, LoopLimits{}, fadeIn, fadeOut, plan)) {
    case Scan::Rejected: return FadeResult::Rejected;
    case Scan::NothingToDo: return FadeResult::Done;
    case Scan::IoError: return FadeResult::IoError;
    case Scan::Fade: break;
  }
  return applyFade(file, plan, squared) ? FadeResult::Done : FadeResult::IoError;
}

bool FadeTool(const std::string& path, int64_t fadeIn, int64_t fadeOut, bool squared, const ProtectedFile& session) {
  if (checkToolTarget(path) != FileCheck::Ok || !folderWritable(path)) return false;
  if (leadsTo(path, session)) return false;
  FileStream src;
  if (!src.openRead(path)) return false;

  FadePlan plan;
  switch (planFade(src, fadeIn, fadeOut, plan)) {
    case Scan::Rejected:
    case Scan::IoError: return false;
    case Scan::NothingToDo: return true;
    case Scan::Fade: break;
  }
  const int64_t length = src.length();
  return rewriteThroughTemp(path, src, session, [&](SafeFileWriter& out) {
    return out.stream().copyFrom(src, 0, 0, length) && applyFade(out.stream(), plan, squared);
  });
}

}  // namespace km
