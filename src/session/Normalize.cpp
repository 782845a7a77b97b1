#include "session/Normalize.h"

#include <charconv>
#include <cmath>

#include "session/CounterWalk.h"
#include "session/Levels.h"
#include "session/SampleCodec.h"

namespace km {
namespace {

// v = s * gain truncated toward zero; kept when its magnitude is below full
// scale, else sign(v) * (full scale - 1). Clipping is decided in double
// precision, so no out-of-range value is ever converted to an integer.
inline int32_t scaled(int32_t s, double gain, double fullScaleValue) {
  const double v = std::trunc(static_cast<double>(s) * gain);
  if (std::fabs(v) < fullScaleValue) return static_cast<int32_t>(v);
  return v > 0 ? static_cast<int32_t>(fullScaleValue - 1) : -static_cast<int32_t>(fullScaleValue - 1);
}

void scaleRun(uint8_t* p, int64_t first, int64_t last, int64_t bitDepth, double gain, double fs) {
  switch (bitDepth) {
    case 8:
      for (int64_t i = first; i < last; ++i) p[i] = uint8_t(scaled(int32_t(p[i]) - 128, gain, fs) + 128);
      break;
    case 16:
      for (int64_t i = first; i < last; ++i) storeI16(p + 2 * i, int16_t(scaled(loadI16(p + 2 * i), gain, fs)));
      break;
    case 24:
      for (int64_t i = first; i < last; ++i) storeI24(p + 3 * i, scaled(loadI24(p + 3 * i), gain, fs));
      break;
    default: break;
  }
}

}  // namespace

bool NormalizeInMemory(SessionModel& model, Progress& progress) {
  if (!model.dataalsmemoryblock) return false;
  const double fs = fullScale(model.BitDepth);
  const double peak = model.LautestesSampleInSession;
  // No gain is defined for a peak level of 0 (nothing measured, or digital
  // silence): the samples stay as they are.
  if (fs == 0 || !(peak > 0)) return false;
  const double gain = (fs - 2) / peak;
  if (!std::isfinite(gain)) return false;

  progress.StatusText("Normalizing...");
  ProgressScope operation(progress);
  ByteBuffer& buffer = *model.dataalsmemoryblock;
  uint8_t* p = buffer.data();
  const int64_t size = buffer.size();
  const int64_t last = size - 1;
  const int64_t step = model.BitDepth / 8;
  const int64_t started = (size + step - 1) / step;
  const int64_t whole = size / step;
  const int64_t bitDepth = model.BitDepth;
  detail::parallelCounterWalk(
      started, whole, step, step, [&](int64_t i) { progress.VerlaufDerArbeit(last, i * step); },
      [&](int64_t first, int64_t end) { scaleRun(p, first, end, bitDepth, gain, fs); });

  model.convertiondone = true;
  progress.StatusText("");
  operation.hideProgressBar();
  return true;
}

std::string headroomCaption(double headroomDb) {
  char digits[64];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, headroomDb, std::chars_format::fixed, 2);
  std::string number = ec == std::errc() ? std::string(digits, end) : std::string("0.00");
  // "#.00": no digit before the decimal mark when the headroom is below 1.
  if (number.size() > 1 && number[0] == '0' && number[1] == '.') number.erase(0, 1);
  return "+" + number + " dB";
}

std::optional<NormalizeCaption> beschriftenormalizeknopf(const SessionModel& model) {
  const double peak = model.LautestesSampleInSession;
  const double fs = fullScale(model.BitDepth);
  if (!(peak > 0) || fs == 0) return std::nullopt;
  const double headroom = VerhaeltnisTodB(fs / peak);
  if (headroom < 0.07) return NormalizeCaption{"Normalized.", model.convertiondone};
  return NormalizeCaption{headroomCaption(headroom), true};
}

}  // namespace km
