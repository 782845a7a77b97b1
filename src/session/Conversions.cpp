#include "session/Conversions.h"

#include <cstdint>

#include "session/CounterWalk.h"
#include "session/SampleCodec.h"

namespace km {
namespace {

// The mean of two samples as L * 0.5 + R * 0.5 in double precision, truncated
// toward zero, is exact in integers: both halves are exact and so is their sum,
// so (L + R) / 2 with C's truncating division gives the same value. For 8 bit
// the formula works on the stored bytes around 128 and its sum is never
// negative, which makes it the floor of the mean of the two bytes.
void mixFrames(uint8_t* p, int64_t first, int64_t last, int64_t bytesPerSample) {
  switch (bytesPerSample) {
    case 1:
      for (int64_t i = first; i < last; ++i) p[i] = uint8_t((p[2 * i] + p[2 * i + 1]) >> 1);
      break;
    case 2:
      for (int64_t i = first; i < last; ++i) {
        const int32_t l = loadI16(p + 4 * i), r = loadI16(p + 4 * i + 2);
        storeI16(p + 2 * i, int16_t((l + r) / 2));
      }
      break;
    case 3:
      for (int64_t i = first; i < last; ++i) {
        const int32_t l = loadI24(p + 6 * i), r = loadI24(p + 6 * i + 3);
        storeI24(p + 3 * i, (l + r) / 2);
      }
      break;
    default: break;
  }
}

void reduce24to16(uint8_t* p, int64_t first, int64_t last) {
  // Division, not a shift: the remainder is dropped toward zero.
  for (int64_t i = first; i < last; ++i) storeI16(p + 2 * i, int16_t(loadI24(p + 3 * i) / 256));
}

}  // namespace

void stereotomono(SessionModel& model, Progress& progress) {
  if (!model.dataalsmemoryblock || model.Channels != 2) return;
  // The reader calls this only for the depths it holds; any other has no mix.
  if (model.BitDepth != 8 && model.BitDepth != 16 && model.BitDepth != 24) return;
  const int64_t b = model.BitDepth / 8;
  progress.StatusText("Converting stereo to mono...");
  ProgressScope operation(progress);

  ByteBuffer& buffer = *model.dataalsmemoryblock;
  const int64_t size = buffer.size();
  uint8_t* p = buffer.data();
  const int64_t frame = 2 * b;
  const int64_t started = (size + frame - 1) / frame;
  const int64_t whole = size / frame;
  detail::parallelCounterWalk(
      started, whole, frame, b, [&](int64_t i) { progress.VerlaufDerArbeit(size - 1, i * frame); },
      [&](int64_t first, int64_t last) { mixFrames(p, first, last, b); });

  model.Channels = 1;
  model.resizeBuffer(whole * b);
  model.blockalign = b * model.Channels;
  model.bytespersecond = model.blockalign * model.xasamplingrate;
  model.convertiondone = true;
  progress.StatusText("");
  operation.hideProgressBar();
}

void convert24to16bit(SessionModel& model, Progress& progress) {
  if (!model.dataalsmemoryblock || model.BitDepth != 24) return;
  progress.StatusText("Converting 24 to 16 bit...");
  ProgressScope operation(progress);

  ByteBuffer& buffer = *model.dataalsmemoryblock;
  const int64_t size = buffer.size();
  uint8_t* p = buffer.data();
  const int64_t started = (size + 2) / 3;
  const int64_t whole = size / 3;
  detail::parallelCounterWalk(
      started, whole, 3, 2, [&](int64_t i) { progress.VerlaufDerArbeit(size - 1, i * 3); },
      [&](int64_t first, int64_t last) { reduce24to16(p, first, last); });

  model.resizeBuffer(whole * 2);
  model.LautestesSampleInSession = 0;
  model.BitDepth = 16;
  model.blockalign = model.Channels * 2;
  model.bytespersecond = model.Channels * model.xasamplingrate * 2;
  model.convertiondone = true;
  progress.StatusText("");
  operation.hideProgressBar();
}

}  // namespace km
