// libFuzzer target: any bytes as a session file. Each input is read twice
// through the session reader (once plain, once with both load conversions),
// and a loaded session is then measured, normalised and captioned. Besides
// the sanitizers' findings, a loaded session must hold a sane format and no
// more bytes than the input.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Progress.h"
#include "session/Normalize.h"
#include "session/SampleCodec.h"
#include "session/SessionModel.h"
#include "session/SessionReader.h"

namespace {

// The input lives in one memory-backed file, reached by a path like any session.
struct InputFile {
  InputFile() {
    fd = ::memfd_create("session", 0);
    if (fd < 0) std::abort();
    path = "/proc/self/fd/" + std::to_string(fd);
  }
  void set(const uint8_t* data, size_t size) {
    if (::ftruncate(fd, 0) != 0) std::abort();
    size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pwrite(fd, data + done, size - done, off_t(done));
      if (n <= 0) std::abort();
      done += size_t(n);
    }
  }
  int fd = -1;
  std::string path;
};

// The peak level as the overview build measures it.
double peakOf(const km::SessionModel& m) {
  const uint8_t* p = m.dataalsmemoryblock->data();
  const int64_t size = m.bufferSize();
  double peak = 0;
  const int64_t step = m.BitDepth / 8;
  for (int64_t o = 0; o + step <= size; o += step) {
    double v;
    if (m.BitDepth == 8) v = p[o] > 128.5 ? p[o] - 128.5 : 128.5 - p[o];
    else v = std::abs(double(m.BitDepth == 16 ? km::loadI16(p + o) : km::loadI24(p + o)));
    if (v > peak) peak = v;
  }
  return peak;
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static InputFile file;
  file.set(data, size);
  for (int pass = 0; pass < 2; ++pass) {
    km::SessionModel model;
    km::NullProgress progress;
    km::SessionReadInputs inputs{pass == 0 ? file.path : std::string(), true, pass == 1, pass == 1};
    const km::SessionReadResult r = km::Einlesen_FuellePuffer(file.path, model, progress, inputs);
    if (!r.ok) {
      check(!r.sessionClosed || model.bufferSize() == 0);
      continue;
    }
    check(model.bufferSize() >= 1 && model.bufferSize() <= int64_t(size));
    check(model.BitDepth == 8 || model.BitDepth == 16 || model.BitDepth == 24);
    check(model.Channels >= 1);
    check(model.blockalign == model.Channels * model.BitDepth / 8);
    check(model.dataalsmemoryblockpointer == model.dataalsmemoryblock->data());
    model.LautestesSampleInSession = peakOf(model);
    km::NormalizeInMemory(model, progress);
    model.LautestesSampleInSession = peakOf(model);
    const auto caption = km::beschriftenormalizeknopf(model);
    check(!caption || !caption->caption.empty());
  }
  return 0;
}
