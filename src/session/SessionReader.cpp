#include "session/SessionReader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "platform/BinaryFile.h"
#include "platform/FileRef.h"
#include "platform/FaultHook.h"
#include "platform/SafeFileWriter.h"
#include "platform/WorkerPool.h"
#include "session/Conversions.h"
#include "session/RiffCursor.h"
#include "session/SampleCodec.h"

namespace km {
namespace {

const char* const kNoData = "Sorry, no WAV/AIFF data found or unsupported file";
const char* const kCompressed = "Sorry, only uncompressed files are supported!";
const char* const kAiffTooWide = "Sorry, only 8/16/24 bit files are supported!";
const char* const kBitDepths = "Sorry, only 8, 16, 20 and 24 Bit files are supported!";
const char* const kNoMemory = "Sorry, not enough memory for this session file.";
const char* const kUnreadable = "Sorry, could not read this session file.";
// Why a file is refused, for a caller that says so: each completes "Sorry,
// <file> was not opened: ".
const char* const kMissing = "there is no such file.";
const char* const kLinkLoop = "it is a loop of symbolic links.";
const char* const kFolder = "it is a folder, not a session file.";
const char* const kNotReadable = "it cannot be read.";
const char* const kNotRegular = "it is not a regular file.";
const char* const kEmptyFile = "it is empty.";
const char* const kNoFormat = "it has no usable format chunk (channels and bit depth).";
const char* const kNoSamples = "it holds no sample data.";
const char* const kDataTooLarge = "its data chunk declares 2 GiB or more of sample data, more than Kerfmill opens.";
const char* const kChunkTooLarge = "a chunk before its sample data declares a size of 2 GiB or more.";

// Sample data moves in pieces of 5 MiB; progress follows the pieces.
constexpr int64_t kPiece = 0x500000;

// An I/O error of the stream; ends the read as a rejection.
struct ReadFailure {};
// The session buffer could not be allocated; ends the read as a rejection.
struct OutOfMemory {};

// Small header reads (chunk headers, format bodies) through one window onto
// the file, so a walk over many small chunks costs no system call per chunk.
class HeaderWindow final : public ByteSource {
 public:
  explicit HeaderWindow(BinaryReader& file) : file_(file), bytes_(kSize) {}

  int64_t length() override { return file_.length(); }

  // The `count` bytes at `pos`; false when they do not all lie inside the file.
  bool readAt(int64_t pos, uint8_t* dst, int64_t count) override {
    if (pos < 0 || count < 0 || pos > length() || count > length() - pos) return false;
    if (pos < start_ || pos + count > start_ + filled_) {
      const int64_t got = file_.readAt(pos, bytes_.data(), kSize);
      if (got < 0) throw ReadFailure{};
      start_ = pos;
      filled_ = got;
      if (count > filled_) return false;  // the file shrank under us
    }
    std::copy_n(bytes_.data() + (pos - start_), count, dst);
    return true;
  }

 private:
  static constexpr int64_t kSize = 64 * 1024;
  BinaryReader& file_;
  std::vector<uint8_t> bytes_;
  int64_t start_ = 0;
  int64_t filled_ = 0;
};

class Reader {
 public:
  Reader(const std::string& path, SessionModel& model, Progress& progress, const SessionReadInputs& inputs,
         const SessionReaderHost& host)
      : path_(path), model_(model), progress_(progress), inputs_(inputs), host_(host), header_(file_) {}

  SessionReadResult run() {
    const FileRef ref(path_);
    // Only a regular file that can be read and holds at least one byte is
    // looked at; anything else is turned away without a message, with its
    // reason for a caller that says it.
    if (ref.isNull()) return refuse(nullptr);
    if (const std::string why = whyNothingThere(ref); !why.empty()) return refuse(why.c_str());
    if (ref.isFolder()) return refuse(kFolder);
    if (!ref.isReadable()) return refuse(kNotReadable);
    if (!ref.isRegularFile()) return refuse(kNotRegular);
    if (ref.length() < 1) return refuse(kEmptyFile);
    try {
      if (!file_.open(ref.nativePath())) return reject(kUnreadable);
      uint8_t magic[4];
      if (!header_.readAt(0, magic, 4)) return reject(kNoData);
      std::optional<Ending> ending;
      if (fourCCIs(magic, "RIFF")) {
        ending = readWav();
      } else if (fourCCIs(magic, "FORM") && inputs_.handleAiff) {
        ending = readAiff();
      } else {
        return reject(kNoData);
      }
      if (ending)
        return ending->end == SessionReadEnd::Refused ? refuse(ending->message.c_str()) : reject(ending->message);
    } catch (const ReadFailure&) {
      return reject(kUnreadable);
    } catch (const OutOfMemory&) {
      return reject(kNoMemory);
    }
    return succeed(ref);
  }

 private:
  struct Ending {
    SessionReadEnd end;
    std::string message;
  };
  static Ending refusal(const char* why) { return {SessionReadEnd::Refused, why}; }
  static Ending rejection(const char* message) { return {SessionReadEnd::Rejected, message}; }

  // Runs once the form type has been accepted, before the chunk walk.
  void resetSession() {
    if (host_.resetOverview) host_.resetOverview();
    model_.shortfilename.clear();
    model_.BitDepth = 0;
    model_.Channels = 0;
    // A new read of the session in the path field keeps the peak level found before.
    if (path_ != inputs_.pathField) model_.LautestesSampleInSession = 0;
  }

  std::optional<Ending> readWav() {
    if (!formIs(header_, "RIFF", "WAVE")) return rejection(kNoData);
    resetSession();

    const int64_t length = header_.length();
    int64_t dataStart = 0;
    int64_t dataLength = 0;
    RiffCursor walk(header_, ByteOrder::Little);
    RiffChunk chunk;
    while (walk.next(chunk)) {
      const int64_t body = chunk.payload;
      if (chunk.id() == "fmt") {
        uint8_t fmt[16];  // the first 16 bytes, whatever the chunk size says
        if (!header_.readAt(body, fmt, 2)) break;
        if (int16_t(loadLE16(fmt)) >= 2) return rejection(kCompressed);
        if (!header_.readAt(body, fmt, 16)) break;
        model_.Channels = int16_t(loadLE16(fmt + 2));
        model_.xasamplingrate = int32_t(loadLE32(fmt + 4));
        model_.bytespersecond = int32_t(loadLE32(fmt + 8));
        model_.blockalign = int16_t(loadLE16(fmt + 12));
        const int64_t bits = int16_t(loadLE16(fmt + 14));
        model_.is20bitfile = bits == 20;
        model_.BitDepth = bits == 20 ? 24 : bits;
      } else if (chunk.id() == "data") {
        dataStart = body;
        dataLength = chunk.size;
      }
    }

    if (dataStart < 1) {
      // A size of 2 GiB or more ends the walk: said as such, for the data
      // chunk or for a chunk that hides it.
      if (walk.ending() != RiffEnd::NegativeSize) return refusal(kNoSamples);
      uint8_t id[4];
      const bool isData = header_.readAt(walk.position(), id, 4) && fourCCIs(id, "data");
      return refusal(isData ? kDataTooLarge : kChunkTooLarge);
    }
    if (model_.BitDepth < 1 || model_.Channels < 1) return refusal(kNoFormat);
    if (dataLength < 1) return refusal(kNoSamples);
    const char* status = model_.BitDepth == 24   ? "Loading 24-Bit WAV-File, please wait..."
                         : model_.BitDepth == 16 ? "Loading 16-Bit WAV-File, please wait..."
                         : model_.BitDepth == 8  ? "Loading 8-Bit WAV-File, please wait..."
                                                 : nullptr;
    if (!status) return rejection(kBitDepths);
    const int64_t present = std::min(dataLength, length - dataStart);
    if (present < 1) return refusal(kNoSamples);  // the data chunk holds no bytes of the file
    copyWav(dataStart, present, status);
    return std::nullopt;
  }

  std::optional<Ending> readAiff() {
    if (!formIs(header_, "FORM", "AIFF")) return rejection(kNoData);
    resetSession();

    const int64_t length = header_.length();
    int64_t ssndBody = 0;
    int64_t ssndSize = 0;
    RiffCursor walk(header_, ByteOrder::Big);
    RiffChunk chunk;
    while (walk.next(chunk)) {
      if (chunk.rawIdIs("COMM")) {
        uint8_t comm[18];  // read from its first byte whatever the chunk size says
        if (!header_.readAt(chunk.payload, comm, 18)) break;
        if (auto ending = takeComm(comm)) return ending;
      } else if (chunk.rawIdIs("SSND")) {
        ssndBody = chunk.payload;
        ssndSize = chunk.size;
      }
    }

    if (ssndBody == 0) return rejection(kNoData);
    if (model_.BitDepth == 0 || model_.Channels == 0 || ssndSize < 9) return rejection(kNoData);
    const int64_t dataLength = ssndSize - 8;  // behind the unread offset and blockSize fields
    const int64_t width = sessionSampleBytes(model_.BitDepth);
    if (width == 0) return rejection(kBitDepths);
    const int64_t dataStart = ssndBody + 8;
    const int64_t present = std::min(dataLength, length - dataStart);
    if (present < 1) return rejection(kNoData);
    copyAiff(dataStart, present, width);
    return std::nullopt;
  }

  // numChannels (u16), numSampleFrames (u32, dropped), sampleSize (u16), sampleRate (80-bit).
  std::optional<Ending> takeComm(const uint8_t* comm) {
    const int64_t channels = loadBE16(comm);
    const int64_t bits = loadBE16(comm + 6);
    model_.Channels = channels;
    model_.BitDepth = bits;
    std::array<uint8_t, 10> rate;
    std::copy_n(comm + 8, 10, rate.begin());
    const double hz = x80toDouble(rate);
    // Rates that truncate to nothing usable (0 or below, or past 2^31 - 1,
    // infinities included) are no recording this program can handle.
    if (!(hz >= 1.0 && hz < 2147483648.0)) return rejection(kNoData);
    model_.xasamplingrate = static_cast<int64_t>(hz);
    model_.blockalign = ((bits + 7) / 8) * channels;
    model_.bytespersecond = model_.blockalign * model_.xasamplingrate;
    if (bits == 20) {
      model_.BitDepth = 24;
      model_.is20bitfile = true;
    } else {
      model_.is20bitfile = false;
      if (bits >= 25) return rejection(kAiffTooWide);
    }
    return std::nullopt;
  }

  // A new session buffer of `size` bytes in place of the previous one, which
  // is released first, so two recordings are never held at once; the pool
  // of the read helps to give its pages back.
  ByteBuffer& newSessionBuffer(int64_t size, WorkerPool& pool) {
    if (model_.dataalsmemoryblock) model_.dataalsmemoryblock->release(pool);
    model_.setBuffer(nullptr);
    try {
      model_.setBuffer(std::make_unique<ByteBuffer>(size));
    } catch (const std::bad_alloc&) {
      throw OutOfMemory{};
    }
    return *model_.dataalsmemoryblock;
  }

  // Reads `count` bytes at file position `pos` straight into the buffer at
  // `offset`. Bytes the file no longer supplies stay zero.
  void readInto(ByteBuffer& buffer, int64_t pos, int64_t offset, int64_t count) {
    faultPoint(FaultPoint::LoadPiece);
    if (count > 0 && file_.readInto(pos, buffer, offset, count) < 0) throw ReadFailure{};
  }

  // The pieces are read by the pool's workers, handed out in order; the
  // progress report of a piece comes as it is handed out, so the reports are
  // those of a read piece after piece. A failed piece stops the hand-out.
  void copyWav(int64_t dataStart, int64_t length, const char* status) {
    WorkerPool pool(length < kPiece ? 1 : workerThreadCount());
    ByteBuffer& buffer = newSessionBuffer(length, pool);
    progress_.StatusText(status);
    // A failure while the samples move takes the bar down as it leaves,
    // before the session is closed and the message shown.
    ProgressScope operation(progress_);
    if (length < kPiece) {
      readInto(buffer, dataStart, 0, length);
    } else {
      const int64_t pieces = length / kPiece;
      for (int64_t i = 0; i < pieces && !pool.failed(); ++i) {
        progress_.VerlaufDerArbeit(pieces, i);
        pool.run([&, i] { readInto(buffer, dataStart + i * kPiece, i * kPiece, kPiece); });
      }
      if (!pool.failed())
        pool.run([&] { readInto(buffer, dataStart + pieces * kPiece, pieces * kPiece, length - pieces * kPiece); });
      pool.wait();
    }
    finishCopy(operation);
  }

  // Progress comes at the sample starts that are multiples of 5 MiB: every
  // 5 MiB for 8 and 16 bit, every 15 MiB for 24 bit. Each segment between two
  // reports goes to one worker, which reads its samples into their place in
  // smaller pieces and rewrites them there while the piece is still in the
  // cache.
  void copyAiff(int64_t dataStart, int64_t length, int64_t width) {
    const int64_t reportEvery = width == 3 ? 3 * kPiece : kPiece;
    WorkerPool pool(length > reportEvery ? workerThreadCount() : 1);
    ByteBuffer& buffer = newSessionBuffer(length, pool);
    progress_.StatusText(width == 3   ? "Loading 24-Bit AIFF-File, please wait..."
                         : width == 2 ? "Loading 16-Bit AIFF-File, please wait..."
                                      : "Loading 8-Bit AIFF-File, please wait...");
    ProgressScope operation(progress_);                               // as in copyWav
    const int64_t piece = width == 3 ? 3 * 256 * 1024 : 1024 * 1024;  // whole samples
    uint8_t* p = buffer.data();
    for (int64_t segment = 0; segment < length && !pool.failed(); segment += reportEvery) {
      progress_.VerlaufDerArbeit(length - 1, segment);
      const int64_t segmentEnd = std::min(length, segment + reportEvery);
      pool.run([&, segment, segmentEnd] {
        for (int64_t at = segment; at < segmentEnd; at += piece) {
          const int64_t count = std::min(piece, segmentEnd - at);
          readInto(buffer, dataStart + at, at, count);
          if (width == 3) aiffToWav24(p + at, count);
          else if (width == 2) aiffToWav16(p + at, count);
          else aiffToWav8(p + at, count);
        }
      });
    }
    pool.wait();
    finishCopy(operation);
  }

  void finishCopy(ProgressScope& operation) {
    operation.hideProgressBar();
    progress_.StatusText("");
  }

  SessionReadResult succeed(const FileRef& ref) {
    model_.shortfilename = ref.name();
    model_.longfilename = ref.nativePath();
    model_.sessionFileHeld = file_.hold();
    model_.convertiondone = false;
    SessionReadResult result;
    result.ok = true;
    result.end = SessionReadEnd::Loaded;
    result.stereoToMonoEnabled = model_.Channels == 2;
    if (model_.Channels == 2 && inputs_.stereoToMono) stereotomono(model_, progress_);
    result.to16BitEnabled = model_.BitDepth == 24;
    if (model_.BitDepth == 24 && inputs_.to16Bit) convert24to16bit(model_, progress_);
    // A recording shorter than one frame has nothing left once the
    // conversions have dropped the partial frame.
    if (model_.bufferSize() < 1) return reject(kNoData);
    model_.recomputeFrameSizes();
    // Region files go next to the session: temporary files that a writer
    // killed there left behind go now, not only at the next write there.
    removeStaleTemporaries(folderOf(ref.nativePath()));
    return result;
  }

  SessionReadResult refuse(const char* why) {
    file_.close();
    SessionReadResult result;
    if (why) result.why = why;
    return result;
  }

  SessionReadResult reject(const std::string& message) {
    file_.close();
    if (host_.closeFile) host_.closeFile();
    else model_.closeSession();
    progress_.StatusText(message);
    SessionReadResult result;
    result.end = SessionReadEnd::Rejected;
    result.message = message;
    result.sessionClosed = true;
    return result;
  }

  const std::string& path_;
  SessionModel& model_;
  Progress& progress_;
  const SessionReadInputs& inputs_;
  const SessionReaderHost& host_;
  BinaryReader file_;
  HeaderWindow header_;
};

}  // namespace

std::string whyNothingThere(const FileRef& file) {
  if (file.isNull()) return {};
  struct stat st;
  if (::stat(file.nativePath().c_str(), &st) == 0) return {};
  // The file system gives up on a chain of links that leads back into
  // itself: it is there as links, but leads to no file.
  return errno == ELOOP ? kLinkLoop : kMissing;
}

double x80toDouble(const std::array<uint8_t, 10>& b) {
  const auto w = int16_t(loadBE16(b.data()));
  const uint32_t hi = loadBE32(b.data() + 2);
  const uint32_t lo = loadBE32(b.data() + 6);
  const bool negative = w < 0;
  const double e = negative ? double(w) + 32768.0 : double(w);
  double magnitude;
  if (e == 0 && hi == 0 && lo == 0) {
    magnitude = 0;
  } else if (e == 32767) {
    magnitude = 1.79769313486231e308;
  } else {
    magnitude = (double(hi) * 4294967296.0 + double(lo)) * std::pow(2.0, e - 16383.0 - 63.0);
  }
  return magnitude * (negative ? -1.0 : 1.0);
}

SessionReadResult Einlesen_FuellePuffer(const std::string& path, SessionModel& model, Progress& progress,
                                        const SessionReadInputs& inputs, const SessionReaderHost& host) {
  return Reader(path, model, progress, inputs, host).run();
}

}  // namespace km
