// The reader's frame: which paths are looked at, the magic, the reset, the
// three endings with what each leaves of the session, and the success tail
// with its conversions and enabled states.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <fstream>

#include "session/SessionFixtures.h"

namespace km::test {
namespace {

// Compared character by character with both the result's message and the status shown, so a change
// of wording in the reader has to be made here too.
const char* const kNoData = "Sorry, no WAV/AIFF data found or unsupported file";
const char* const kNoMemory = "Sorry, not enough memory for this session file.";

class ReaderFrame : public ReaderHarness {
 protected:
  // A loaded 16-bit stereo session to start from.
  void loadPrevious() {
    // 40 bytes are ten 4-byte frames; a later test looks for this size to prove that the samples
    // are still there.
    previous = dir.write("previous.wav", simpleWav(2, 44100, 16, Bytes(40, 7)));
    // An ASSERT inside a helper returns from the helper alone; the calling test goes on.
    ASSERT_TRUE(read(previous).ok);
    // Set by hand after the read as a marker: 1234 afterwards means the peak was kept, 0 that it
    // was reset.
    model.LautestesSampleInSession = 1234;
  }
  std::string previous;
};

TEST_F(ReaderFrame, PlacesThatAreNoSessionFileAreTurnedAwayWithoutAWord) {
  loadPrevious();
  // Opening a pipe for reading normally blocks until a writer appears, so a reader that opened it
  // before looking at its type would hang here.
  const std::string fifo = dir.file("pipe.wav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string unreadable = dir.write("locked.wav", simpleWav(1, 44100, 16, Bytes(4, 1)));
  ::chmod(unreadable.c_str(), 0);
  // An empty path, a missing file, a directory, a pipe, a device and a file of length zero.
  std::vector<std::string> paths = {"",          dir.file("missing.wav"),   dir.path(), fifo,
                                    "/dev/null", dir.write("empty.wav", {})};
  if (::access(unreadable.c_str(), R_OK) != 0) paths.push_back(unreadable);  // root reads everything
  // The block's address is kept as well as the fields, since a buffer that was replaced by one of
  // equal content would otherwise go unnoticed.
  const uint8_t* before = model.dataalsmemoryblock->data();
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    const SessionReadResult r = read(path);
    EXPECT_FALSE(r.ok);
    // Refused is the ending without a message that leaves the session open; Rejected, in the next
    // test, closes the session and reports why.
    EXPECT_EQ(r.end, SessionReadEnd::Refused);
    EXPECT_TRUE(progress.calls.empty());  // nothing shown, nothing reset, nothing closed
    EXPECT_EQ(model.longfilename, previous);
    EXPECT_EQ(model.shortfilename, "previous.wav");
    EXPECT_EQ(model.dataalsmemoryblock->data(), before);
    EXPECT_EQ(model.BitDepth, 16);
    EXPECT_EQ(model.Channels, 2);
    EXPECT_EQ(model.LautestesSampleInSession, 1234);
  }
}

TEST_F(ReaderFrame, AnUnsupportedFileClosesTheSessionThenShowsItsMessage) {
  const Bytes text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'};
  const Bytes mp3 = {'I', 'D', '3', 4, 0, 0, 0, 0, 0, 0};
  const Bytes aiff = simpleAiff(1, 44100, 16, Bytes(4, 1));
  struct Case {
    const char* name;
    Bytes file;
    bool aiffHandling;
  };
  // Two bytes are too few for an id, and nine are too few for the 12-byte header with its form
  // type. The AIFF row holds a well-formed file, turned away because of the switch alone.
  const Case cases[] = {
      {"text", text, true},
      {"mp3", mp3, true},
      {"two bytes", {'R', 'I'}, true},
      {"RIFF cut off before its form type", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W'}, true},
      {"AIFF while AIFF handling is off", aiff, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Loaded again for each case because the rejection before it has closed the session.
    loadPrevious();
    inputs.handleAiff = c.aiffHandling;
    const SessionReadResult r = readBytes(c.file, "other.wav");
    // The inputs live in the fixture, so the switch is put back at once and does not leak into the
    // next case.
    inputs.handleAiff = true;
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.end, SessionReadEnd::Rejected);
    EXPECT_TRUE(r.sessionClosed);
    EXPECT_EQ(r.message, kNoData);
    // The whole list is compared: the session is closed first and the message shown second, so the
    // message is the last thing reported, and no overview reset takes place.
    EXPECT_EQ(callNames(), (std::vector<std::string>{"close-file", std::string("status:") + kNoData}));
    EXPECT_EQ(model.bufferSize(), 0);
    // The separate pointer must be cleared along with the buffer, or it would go on pointing at
    // samples that are gone.
    EXPECT_EQ(model.dataalsmemoryblockpointer, nullptr);
    EXPECT_EQ(model.longfilename, "");
    EXPECT_EQ(model.shortfilename, "");
    // Turned away before the reset: the format and the peak level of the session before stay.
    EXPECT_EQ(model.BitDepth, 16);
    EXPECT_EQ(model.Channels, 2);
    EXPECT_EQ(model.LautestesSampleInSession, 1234);
  }
}

TEST_F(ReaderFrame, ClosingIsTheModelsOwnWhenTheHostGivesNoCallback) {
  loadPrevious();
  // Calls the reader directly instead of through the harness, with an empty last argument in place
  // of the closing callback. The reader must then empty the model itself and still report the
  // session as closed.
  SessionReadInputs in;
  in.pathField = previous;
  const SessionReadResult r =
      Einlesen_FuellePuffer(dir.write("bad.wav", {'n', 'o', 'p', 'e'}), model, progress, in, {});
  EXPECT_TRUE(r.sessionClosed);
  EXPECT_EQ(model.bufferSize(), 0);
  EXPECT_EQ(model.longfilename, "");
}

TEST_F(ReaderFrame, ARefusalAfterTheResetKeepsThePreviousSamples) {
  loadPrevious();
  const uint8_t* before = model.dataalsmemoryblock->data();
  // The RIFF and WAVE ids are right, so the file passes the magic and the reset runs; the missing
  // format chunk is noticed after that.
  const SessionReadResult r = readBytes(wavFile({wavChunk("data", Bytes(8, 1))}), "noformat.wav");
  EXPECT_EQ(r.end, SessionReadEnd::Refused);
  EXPECT_EQ(callNames(), (std::vector<std::string>{"reset-overview"}));
  EXPECT_EQ(model.dataalsmemoryblock->data(), before);
  // The session is left half reset: 40 bytes of samples remain while depth and channels are 0.
  // Code that runs after such a refusal must not work out frames from these fields.
  EXPECT_EQ(model.bufferSize(), 40);
  EXPECT_EQ(model.shortfilename, "");
  EXPECT_EQ(model.longfilename, previous);  // the load pipeline empties it
  EXPECT_EQ(model.BitDepth, 0);
  EXPECT_EQ(model.Channels, 0);
}

TEST_F(ReaderFrame, PeakLevelIsKeptOnlyForANewReadOfThePathField) {
  loadPrevious();
  // The peak survives when the path being read equals the path field, as in a reload of the same
  // recording with other conversions.
  pathFieldIsPath = true;  // the conversion boxes reload the file named in the path field
  ASSERT_TRUE(read(previous).ok);
  EXPECT_EQ(model.LautestesSampleInSession, 1234);

  pathFieldIsPath = false;
  // Now the field names the earlier file while another one is read, so the old peak would describe
  // the wrong samples and must become 0.
  inputs.pathField = previous;
  const std::string other = dir.write("other.wav", simpleWav(1, 8000, 8, Bytes(4, 128)));
  ASSERT_TRUE(read(other).ok);
  EXPECT_EQ(model.LautestesSampleInSession, 0);
}

TEST_F(ReaderFrame, SuccessSetsNamesAndClearsConvertiondone) {
  // Both flags start as true so that the one the reader clears can be told from the one it leaves.
  model.convertiondone = true;
  model.schonexportiert = true;
  // The spaces and the upper-case ending must reach both name fields unchanged.
  const std::string path = dir.write("My Take 1.WAV", simpleWav(1, 44100, 16, Bytes(8, 3)));
  const SessionReadResult r = read(path);
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(model.longfilename, path);
  EXPECT_EQ(model.shortfilename, "My Take 1.WAV");
  EXPECT_FALSE(model.convertiondone);
  EXPECT_TRUE(model.schonexportiert);  // the load pipeline's to clear
  EXPECT_FALSE(r.sessionClosed);
  EXPECT_EQ(r.message, "");
}

TEST_F(ReaderFrame, ConversionsOnSuccessAndTheEnabledStatesOfTheirBoxes) {
  struct Case {
    const char* name;
    uint16_t channels, bits;
    bool toMono, to16;
    // The boxes follow the format in the file, not the converted result: 24-bit stereo with both
    // checked ends as 16-bit mono, yet both boxes stay enabled so that the choice can be undone.
    // Mono is offered for exactly two channels, 16 bit for the 20-bit and 24-bit files.
    bool monoEnabled, to16Enabled;
    int64_t channelsAfter, bitsAfter, blockalign;
    bool converted;
    std::vector<std::string> conversionTexts;
  };
  // The second text says 24 even when the source has 20 bits.
  const std::string mono = "status:Converting stereo to mono...", to16 = "status:Converting 24 to 16 bit...";
  const Case cases[] = {
      {"stereo 16, Stereo>Mono checked", 2, 16, true, false, true, false, 1, 16, 2, true, {mono}},
      {"stereo 16, unchecked", 2, 16, false, false, true, false, 2, 16, 4, false, {}},
      {"mono 16, Stereo>Mono checked", 1, 16, true, true, false, false, 1, 16, 2, false, {}},
      {"stereo 24, both checked", 2, 24, true, true, true, true, 1, 16, 2, true, {mono, to16}},
      {"stereo 24, only 24>16", 2, 24, false, true, true, true, 2, 16, 4, true, {to16}},
      {"20-bit mono, 24>16 checked", 1, 20, false, true, false, true, 1, 16, 2, true, {to16}},
      {"8-bit stereo", 2, 8, false, true, true, false, 2, 8, 2, false, {}},
      {"six channels, Stereo>Mono checked", 6, 16, true, false, false, false, 6, 16, 12, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    inputs.stereoToMono = c.toMono;
    inputs.to16Bit = c.to16;
    // Bytes per frame in the file, with the depth rounded up to whole bytes: 20-bit mono gives 3
    // and 24-bit stereo gives 6. Ten frames of the latter are 60 bytes, and after both conversions
    // 2 * 10 = 20 bytes remain.
    const int64_t frameBytes = c.channels * ((c.bits + 7) / 8);
    const SessionReadResult r = readBytes(simpleWav(c.channels, 48000, c.bits, Bytes(size_t(frameBytes * 10), 0)));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.stereoToMonoEnabled, c.monoEnabled);
    EXPECT_EQ(r.to16BitEnabled, c.to16Enabled);
    EXPECT_EQ(model.Channels, c.channelsAfter);
    EXPECT_EQ(model.BitDepth, c.bitsAfter);
    EXPECT_EQ(model.blockalign, c.blockalign);
    EXPECT_EQ(model.bytespersecond, c.blockalign * 48000);
    EXPECT_EQ(model.bufferSize(), c.blockalign * 10);
    EXPECT_EQ(model.convertiondone, c.converted);
    // Tells of the source, so it stays true after the samples have become 16-bit.
    EXPECT_EQ(model.is20bitfile, c.bits == 20);
    std::vector<std::string> texts;
    // Keeps the conversion texts in their order and drops other calls. With both boxes checked,
    // mono has to come before 16 bit.
    for (const auto& n : callNames())
      if (n.rfind("status:Converting", 0) == 0) texts.push_back(n);
    EXPECT_EQ(texts, c.conversionTexts);
  }
}

#if defined(__SANITIZE_ADDRESS__)
#define KM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The test for this feature sits in an #if of its own because a compiler without __has_feature
// could not parse it, even behind a defined() in the same condition.
#define KM_ASAN 1
#endif
#endif

#ifndef KM_ASAN
// In a child process: 256 MiB of address space beyond what is in use, then a
// read of a larger session. Exits 0 when the read was rejected as it should be.
[[noreturn]] void readWithLittleAddressSpace(const std::string& path) {
  rlimit limit{};
  ::getrlimit(RLIMIT_AS, &limit);
  // The first number in statm is the process's total virtual size in pages. The limit is set
  // relative to it, since a fixed one might already be exceeded before the read begins.
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  statm >> pages;
  // Lowers the soft limit and leaves the hard one as getrlimit returned it. The casts come before
  // the arithmetic so that it is done in rlim_t.
  limit.rlim_cur = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
  ::setrlimit(RLIMIT_AS, &limit);
  SessionModel m;
  RecordingProgress p;
  SessionReadInputs in{path, true, false, false};
  const SessionReadResult r = Einlesen_FuellePuffer(path, m, p, in);
  // The parent sees just an exit code, so the whole expectation is folded into one value: the
  // failure, the closing, the message in the result and as last status, and an empty buffer.
  const bool ok = !r.ok && r.sessionClosed && r.message == kNoMemory && !p.statuses.empty() &&
                  p.statuses.back() == kNoMemory && m.bufferSize() == 0;
  // Leaves without running exit handlers or static destructors, which belong to the parent's test
  // run.
  std::_Exit(ok ? 0 : 1);
}
#endif

TEST_F(ReaderFrame, ASessionTooLargeForMemoryIsRejectedWithItsMessage) {
#ifdef KM_ASAN
  GTEST_SKIP() << "an address-space limit cannot be set under AddressSanitizer";
#else
  // A sparse 512 MiB recording read with 256 MiB of address space left.
  const std::string path = dir.file("huge.wav");
  {
    std::ofstream out(path, std::ios::binary);
    // The data chunk declares 536,870,912 bytes, which still fits a signed 32-bit size, so the
    // file fails for lack of memory and not for a bad header.
    const Bytes head = wavFile({fmtChunk(1, 1, 44100, 16), ByteWriter().tag("data").le32(512u << 20).take()});
    out.write(reinterpret_cast<const char*>(head.data()), std::streamsize(head.size()));
  }
  // Growing the file leaves a hole that reads as zeros and takes up hardly any disk space. The
  // stream above has been closed by its scope, so the header is already in the file when its size
  // is taken.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) + (512u << 20));
  // The statement runs in a child process, so the lowered limit does not reach the other tests.
  // The empty pattern accepts whatever the child prints.
  EXPECT_EXIT(readWithLittleAddressSpace(path), ::testing::ExitedWithCode(0), "");
#endif
}

// A writer's temporary file name, as the region writer makes them.
std::string temporaryName(long long pid, const char* random = "0123456789abcdef") {
  return ".kerfmill-" + std::to_string(pid) + "-" + random + ".tmp";
}

std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // A directory is listed in no particular order, so this list and the expected one are both
  // sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

// A loaded session's folder loses the temporary files of writers that no
// longer run (a "Write regions" that was killed), by the writer's own rules:
// those of running programs and everything else stay. A file that is not
// loaded leaves the folder alone.
TEST_F(ReaderFrame, ALoadedSessionsFolderLosesTheTemporaryFilesOfEndedWriters) {
  const pid_t dead = ::fork();
  // The child ends at once, so its id is that of a program that has ended. It uses _exit so that
  // it does not run the test program's exit handlers or flush its buffers a second time.
  if (dead == 0) ::_exit(0);
  ASSERT_GT(dead, 0);
  // Until it is waited for, an ended child stays in the process table and its id still looks
  // alive.
  ASSERT_EQ(::waitpid(dead, nullptr, 0), dead);
  struct Case {
    const char* what;
    Bytes session;
    bool loaded;
  };
  const Case cases[] = {
      {"a session that loads", simpleWav(1, 44100, 16, Bytes(40, 3)), true},
      {"a file that is rejected", Bytes{'h', 'e', 'l', 'l', 'o'}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string folder = dir.file(std::string("folder ") + (c.loaded ? "1" : "2"));
    std::filesystem::create_directory(folder);
    // The third name has the prefix and the ending but no process id, so it cannot be tied to an
    // ended writer and must stay.
    const std::vector<std::string> kept = {
        temporaryName(::getppid()),  // a running program's
        temporaryName(::getpid()),   // this program's own
        ".kerfmill-0123456789abcdef.tmp", "take.wav", "take_001.wav",
    };
    // This gives take.wav the bytes \"abc\" too; it is overwritten with the real session below,
    // before the read.
    for (const std::string& name : kept) {
      std::ofstream(folder + "/" + name, std::ios::binary) << "abc";
    }
    std::ofstream(folder + "/" + temporaryName(dead), std::ios::binary) << "a region cut short";
    std::ofstream(folder + "/take.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(c.session.data()), static_cast<std::streamsize>(c.session.size()));

    EXPECT_EQ(read(folder + "/take.wav").ok, c.loaded);
    std::vector<std::string> expected = kept;
    // Without a loaded session the ended writer's file is expected to remain as well.
    if (!c.loaded) expected.push_back(temporaryName(dead));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder), expected);
  }
}

}  // namespace
}  // namespace km::test
