/*
 * Carries a region from its cells to a finished WAV file. ExportRegion maps the cells to bytes
 * and, if the range is long enough, goes through WriteWavRegion, which updates the model's format
 * fields, and writeNumberedRegion, which picks the name and bit depth. writeRegionFile then does
 * the disk work in a fixed order: checks, header and samples into a temporary file, fade, and last
 * the commit that puts it in place. Results come back as a WriteResult, with a message for the
 * user on failure.
 */
#include "export/RegionWriter.h"

#include <charconv>
#include <cmath>

#include "export/FadeTool.h"
#include "export/RegionFileName.h"
#include "platform/SafeFileWriter.h"
#include "export/WavHeader.h"
#include "export/WavToolSupport.h"
#include "platform/ShortName.h"

namespace km {
namespace {

WriteResult failure(const std::string& path, std::string message) {
  return {WriteResult::Status::Failed, path, std::move(message)};
}

}  // namespace

int64_t fadeLengthFromText(const std::string& text, int64_t frameCount) {
  size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos || frameCount < 1) return 0;
  const char* first = text.data() + b;
  const char* last = text.data() + text.size();
  // from_chars does not accept a leading plus sign, so it is skipped here.
  if (*first == '+') ++first;
  double value = 0;
  auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
  // Parsing stops at the first character that does not fit, so "12 frames" counts as 12. A number
  // too large for a double reports an error and gives 0, not the full length.
  if (ec != std::errc() || ptr == first || !std::isfinite(value)) return 0;
  if (value <= 0) return 0;
  // Compared before the conversion, since casting a double beyond the int64_t range is undefined.
  if (value >= static_cast<double>(frameCount)) return frameCount;
  return static_cast<int64_t>(value);
}

void EntscheideFadeOptionen(const SessionModel& model, FadeSettings& fade) {
  if (model.Channels > 0) fade.fade = false;
}

WriteResult writeRegionFile(const SessionModel& model, int64_t startByte, int64_t endByte, const std::string& path,
                            int64_t bitsPerSampleField, const FadeSettings& fade, const CommitGate& gate) {
  const std::string name = messageFileName(path);
  // A span that fails these checks is reported as NotWritten, not as a failure, so it carries no
  // message.
  if (!model.hasBuffer() || startByte < 0 || endByte <= startByte || endByte > model.bufferSize())
    return {WriteResult::Status::NotWritten, path, {}};
  if (leadsTo(path, model.sessionFile())) return failure(path, sessionFileRefusal(name));

  const int64_t n = endByte - startByte;
  const int64_t riffSize = pcmRiffSize(n);
  // Checked before the writer exists, so an oversized region leaves no temporary file behind.
  if (riffSize > kMaxRiffSize)
    return failure(path, "Sorry, " + name + " is larger than a WAV file can hold (4 GiB). It was not written.");

  PcmWavFormat format;
  format.channels = model.Channels;
  format.sampleRate = model.xasamplingrate;
  format.blockAlign = model.frameBytes();
  // Passes the samples of one second as if they were the channels of a single frame, for example 2
  // * 44100 = 88200, to get the bytes per second.
  format.bytesPerSecond = SessionModel::frameBytes(model.Channels * model.xasamplingrate, model.BitDepth);
  format.bitsPerSample = bitsPerSampleField;

  // The session is checked again right before the rename: it may have been
  // renamed to this name while the file was written.
  SafeFileWriter out(path, model.sessionFile());
  const auto header = pcmWavHeader(format, n, riffSize);
  const uint8_t zero = 0;
  // The chain stops at the first step that fails. RIFF chunks start at even offsets, hence the
  // zero byte after odd data; `n` does not count it, so the fade below leaves it alone.
  bool ok = out.begin() && out.append(header.data(), kPcmWavHeaderSize) &&
            out.append(model.dataalsmemoryblock->data() + startByte, n) && (!(n & 1) || out.append(&zero, 1));
  if (ok && fade.fade) {
    const int64_t frames = n / (format.blockAlign > 0 ? format.blockAlign : 1);
    // The writer knows where its samples lie; the fade need not read the
    // header back. Its verdict on the format does not matter; a failed read
    // or write does.
    const PcmDataLayout layout{kPcmWavHeaderSize, n, format.channels, format.bitsPerSample};
    // Each length is limited to the whole region, so the two fades may overlap. The fade-out then
    // works on samples the fade-in has already scaled, and both gains apply.
    ok = fadeOpenFile(out.stream(), layout, fadeLengthFromText(fade.fadeIn, frames),
                      fadeLengthFromText(fade.fadeOut, frames), fade.squared) != FadeResult::IoError;
  }
  if (ok && gate) {
    // Tells apart two reasons for a false result: the gate never ran the commit, or the commit ran
    // and failed. Only the second is an error.
    bool tried = false;
    const bool committed = gate([&] {
      tried = true;
      return out.commit();
    });
    if (!tried) {
      out.abort();  // not let in: whatever stands at the target stays
      return {WriteResult::Status::NotWritten, path, {}};
    }
    ok = committed;
  } else if (ok) {
    ok = out.commit();
  }
  // Asked first, so that a refusal over the session file gets its own message instead of the
  // general one.
  if (!ok && out.refusedKeptOff()) return failure(path, sessionFileRefusal(name));
  if (!ok) return failure(path, "Sorry, could not write " + name);
  return {WriteResult::Status::Written, path, {}};
}

WriteResult writeNumberedRegion(const SessionModel& model, const ExportInputs& inputs, int64_t startByte,
                                int64_t endByte, int64_t number, const CommitGate& gate) {
  const std::string path = regionFileName(model.longfilename, number, inputs.namesInUse, inputs.SampleCDNames);
  // Only the header field changes to 20; the block align still comes from the model's bit depth of
  // 24, so samples stay three bytes wide.
  const int64_t bits = (model.is20bitfile && model.BitDepth == 24) ? 20 : model.BitDepth;
  return writeRegionFile(model, startByte, endByte, path, bits, inputs.fade, gate);
}

void storeRegionFormat(SessionModel& model) { model.recomputeFrameSizes(); }

bool regionIsWritten(const SessionModel& model, const RegionByteRange& range) {
  const int64_t frame = model.frameBytes();
  // The comparison is strict: with 4-byte frames a range of 4 bytes is skipped and one of 8 is
  // written. An empty or reversed range fails it too.
  return frame > 0 && range.xend - range.xstart > frame;
}

WriteResult WriteWavRegion(SessionModel& model, const ExportInputs& inputs, int64_t startByte, int64_t endByte,
                           int64_t number) {
  storeRegionFormat(model);
  return writeNumberedRegion(model, inputs, startByte, endByte, number);
}

WriteResult ExportRegion(SessionModel& model, const ExportInputs& inputs, RegionByteRange& range, int64_t startCell,
                         int64_t endCell, int64_t number, bool write) {
  // Stored even when nothing gets written, so the caller can read the mapped range with `write`
  // off.
  range = mapRegionToBytes(model, inputs.lastCell, startCell, endCell, inputs.xTreshold);
  if (write && regionIsWritten(model, range)) return WriteWavRegion(model, inputs, range.xstart, range.xend, number);
  return {};
}

}  // namespace km
