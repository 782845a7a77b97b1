/*
 * Turns a region's span of overview cells into byte offsets in the session buffer.
 * mapRegionToBytes scales the cells by the bytes per cell and rounds to whole frames, then lets
 * GetKorrektStartRegion look for the first loud enough sample within four cells of the start. That
 * search moves by samples, not frames, so its result is rounded once more. The model is only read.
 */
#include "export/RegionRange.h"

#include <cmath>
#include <cstdlib>

#include "session/SampleCodec.h"

namespace km {
namespace {

bool usableFormat(const SessionModel& m) {
  return m.Channels >= 1 && (m.BitDepth == 8 || m.BitDepth == 16 || m.BitDepth == 24);
}

// Cell positions times bytes per cell, truncated toward zero. Cells come from
// the region list and the overview, so they are small; the clamp only keeps a
// nonsense value from overflowing the conversion.
int64_t truncBytes(double x) {
  // Written as a negation so that NaN, for which every comparison is false, also gives 0.
  if (!(x > -9.0e18)) return 0;
  if (x >= 9.0e18) return static_cast<int64_t>(9.0e18);
  return static_cast<int64_t>(x);
}

}  // namespace

int64_t roundUpToFrame(double bytes, int64_t channels, int64_t bitDepth) {
  if (channels < 1 || bitDepth < 1) return 0;
  double c = static_cast<double>(channels);
  double bytesPerSample = static_cast<double>(bitDepth) * 0.125;
  // With 16-bit stereo, 10 bytes are 2.5 frames, rounded up to 3, which gives 12.
  return truncBytes(std::ceil(bytes / c / bytesPerSample) * c * bytesPerSample);
}

int64_t GetKorrektStartRegion(const SessionModel& model, int64_t start, int64_t limit, double threshold) {
  const int64_t size = model.bufferSize();
  if (size < start) return size;
  if (size < limit) limit = size;
  if (limit <= start) return start;

  const int64_t step = sessionSampleBytes(model.BitDepth);
  if (step < 1 || !model.hasBuffer()) return start;
  const uint8_t* d = model.dataalsmemoryblock->data();
  // The threshold is scaled to the sample width once, before the loop: at 16 bits a threshold of 1
  // needs a magnitude of 327.685, so 328 is the first to pass.
  const double needed = model.BitDepth == 8    ? 1.285 * threshold
                        : model.BitDepth == 16 ? 327.685 * threshold
                                               : 83886.085 * threshold;

  for (int64_t p = start; p <= limit; p += step) {
    if (p + step > size) break;  // the next sample would reach past the buffer
    // Negative positions are stepped over, not clamped to 0, which keeps the scan on the sample
    // grid counted from `start`.
    if (p < 0) continue;
    const double magnitude = std::fabs(static_cast<double>(decodeSample(d + p, step)));
    if (magnitude >= needed) return p;
  }
  return start;
}

RegionByteRange mapRegionToBytes(const SessionModel& model, int64_t lastCell, int64_t startCell, int64_t endCell,
                                 double xTreshold) {
  if (lastCell < 1 || !usableFormat(model)) return {};
  const int64_t size = model.bufferSize();
  const int64_t ch = model.Channels;
  const int64_t bd = model.BitDepth;
  // For 4000 bytes and a last cell of 100, a cell is 40 bytes; cells 10 to 20 give 400 to 800, and
  // the start search ends at 560.
  const double b = static_cast<double>(size) / static_cast<double>(lastCell);

  int64_t e = truncBytes(static_cast<double>(endCell) * b);
  if (e > size) e = size;
  e = roundUpToFrame(static_cast<double>(e), ch, bd);
  // Clamped again because rounding up can pass the end of a buffer that holds a partial last
  // frame.
  if (e > size) e = size;

  int64_t s = roundUpToFrame(static_cast<double>(truncBytes(static_cast<double>(startCell) * b)), ch, bd);
  int64_t l = roundUpToFrame(static_cast<double>(truncBytes(static_cast<double>(startCell + 4) * b)), ch, bd);
  // A hit inside a frame moves the start to the next one: byte 402 with 4-byte frames becomes 404.
  // The start may end up at or past `e`, which makes the range empty.
  s = roundUpToFrame(static_cast<double>(GetKorrektStartRegion(model, s, l, xTreshold)), ch, bd);

  return {s, e};
}

}  // namespace km
