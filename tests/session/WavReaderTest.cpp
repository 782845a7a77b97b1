// The WAV path of the session reader: the chunk walk, the format checks with
// their messages and silent refusals, the copy and its progress cadence.

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>

#include "session/SessionFixtures.h"

namespace km::test {
namespace {

// These texts are compared in full, both with the message the read returns and with the last
// status shown, so a change of wording in the reader has to be made here as well.
const char* const kNoData = "Sorry, no WAV/AIFF data found or unsupported file";
const char* const kCompressed = "Sorry, only uncompressed files are supported!";
const char* const kBitDepths = "Sorry, only 8, 16, 20 and 24 Bit files are supported!";

// Each byte depends on its position, so a copy that is shifted or cut short shows up. Multiplying
// by 7 alone would repeat every 256 bytes; adding i >> 8 makes neighbouring blocks differ. With
// seed 1, byte 0 is 1, while byte 256 is 1 + 1792 + 1 = 1794, stored as 2.
Bytes pattern(size_t n, uint8_t seed = 1) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(seed + i * 7 + (i >> 8));
  return b;
}

// An 18-byte format body (cbSize 0) and the 40-byte extensible one.
Bytes fmt18(uint16_t bits) { return ByteWriter().raw(fmtBody(1, 2, 44100, bits)).le16(0).take(); }
// The 16 common bytes, the size field 22 and the 22 bytes it announces (2 + 4 + 16) make 40. Read
// as a signed 16-bit number, the tag 0xFFFE is -2, so it falls on the same side as the tags 0 and
// 0x8000, which the table below also expects to load.
Bytes fmt40(uint16_t bits) {
  return ByteWriter().raw(fmtBody(0xFFFE, 2, 48000, bits)).le16(22).le16(bits).le32(3).raw(Bytes(16, 0xAB)).take();
}

// One file and what reading it must leave behind. The depth and channels are checked whatever the
// outcome: -1 means the reader never touched the field, 0 that it was reset but not filled from a
// format chunk. The message counts for rejections only, the buffer size for loads only.
struct WavCase {
  const char* name;
  Bytes file;
  SessionReadEnd end;
  const char* message;  // for rejections
  int64_t bitDepth;     // after the read
  int64_t channels;
  int64_t bufferSize;  // when loaded
};

class WavReader : public ReaderHarness {};

// The ways a chunk walk can end after the data, as the WAV tools meet them:
// the walk ends there and the data found before is loaded.
TEST_F(WavReader, AWalkThatEndsBadlyAfterTheDataLoadsWhatCameBefore) {
  const Bytes samples = pattern(800);
  // Each tail stops the walk in a different way. Three bytes are too few for the 8-byte chunk
  // header, 99999 points far behind the end of the file, and 0x80000000 is negative as a signed
  // 32-bit size.
  const std::pair<const char*, Bytes> tails[] = {
      {"clean", {}},
      {"three stray bytes", {'L', 'I', 'S'}},
      {"a LIST chunk whose size runs past the end", wavChunk("LIST", {1, 2}, 99999)},
      {"a negative size", concat({wavChunk("junk", {}, 0x80000000), Bytes(6, 7)})},
  };
  for (const auto& [what, tail] : tails) {
    ASSERT_TRUE(readBytes(wavFile({fmtChunk(1, 1, 44100, 16), wavChunk("data", samples), tail})).ok) << what;
    EXPECT_EQ(buffer(), samples) << what;
  }
}

TEST_F(WavReader, EdgeCasesOfTheWalkAndTheChecks) {
  // Six bytes are one whole frame of 24-bit stereo or two of 24-bit mono, so the 24-bit cases need
  // no partial frame.
  const Bytes four = pattern(4), six = pattern(6);
  const Bytes data4 = wavChunk("data", four);
  // With its 8-byte header this chunk takes 24 bytes. The case that passes 4 + 24 as the RIFF size
  // therefore ends the form right after it, counting 4 for the form type, and the data chunk lies
  // outside.
  const Bytes fmt16 = fmtChunk(1, 1, 44100, 16);
  using E = SessionReadEnd;
  // The leftover depth and channels pin the order of the checks. A wrong form type is rejected
  // before the fields are reset, hence -1. A compressed second format chunk is rejected before its
  // own values are stored, so 16 and 2 remain from the first. An unsupported depth gives its
  // message only if there is data: 32 bits without a data chunk is a silent refusal, though the 32
  // is already stored.
  const WavCase cases[] = {
      {"plain 16-bit mono", simpleWav(1, 44100, 16, four), E::Loaded, "", 16, 1, 4},
      {"magic and form type in small letters", wavFile({fmt16, data4}, -1, "riff", "wave"), E::Loaded, "", 16, 1, 4},
      {"mixed-case magic", wavFile({fmt16, data4}, -1, "RiFf", "WaVe"), E::Loaded, "", 16, 1, 4},
      {"another RIFF form type", wavFile({fmt16, data4}, -1, "RIFF", "AVI "), E::Rejected, kNoData, -1, -1, 0},
      {"the 12 header bytes only", wavFile({}), E::Refused, "", 0, 0, 0},
      {"odd chunk and its pad byte before data", wavFile({fmt16, wavChunk("junk", pattern(3)), data4}), E::Loaded, "",
       16, 1, 4},
      {"format chunk of 18 bytes", wavFile({wavChunk("fmt ", fmt18(16)), data4}), E::Loaded, "", 16, 2, 4},
      {"extensible format chunk of 40 bytes", wavFile({wavChunk("fmt ", fmt40(24)), wavChunk("data", six)}), E::Loaded,
       "", 24, 2, 6},
      {"format id in capitals", wavFile({wavChunk("FMT ", fmtBody(1, 1, 8000, 8)), data4}), E::Loaded, "", 8, 1, 4},
      {"format id with a leading blank", wavFile({wavChunk(" fmt", fmtBody(1, 1, 8000, 8)), data4}), E::Loaded, "", 8,
       1, 4},
      {"format tag 0", wavFile({fmtChunk(0, 1, 44100, 16), data4}), E::Loaded, "", 16, 1, 4},
      {"format tag 0x8000 reads negative", wavFile({fmtChunk(0x8000, 1, 44100, 16), data4}), E::Loaded, "", 16, 1, 4},
      {"format tag 2", wavFile({fmtChunk(2, 1, 44100, 16), data4}), E::Rejected, kCompressed, 0, 0, 0},
      {"format tag 3 (floating point)", wavFile({fmtChunk(3, 1, 44100, 32), data4}), E::Rejected, kCompressed, 0, 0, 0},
      {"second format chunk wins", wavFile({fmtChunk(1, 1, 8000, 8), fmtChunk(1, 2, 44100, 16), data4}), E::Loaded, "",
       16, 2, 4},
      {"compressed first format chunk", wavFile({fmtChunk(3, 1, 8000, 8), fmtChunk(1, 2, 44100, 16), data4}),
       E::Rejected, kCompressed, 0, 0, 0},
      {"compressed second format chunk", wavFile({fmtChunk(1, 2, 44100, 16), fmtChunk(3, 1, 8000, 8), data4}),
       E::Rejected, kCompressed, 16, 2, 0},
      {"second data chunk wins", wavFile({fmt16, wavChunk("data", pattern(2)), wavChunk("data", six)}), E::Loaded, "",
       16, 1, 6},
      {"format chunk after the data chunk", wavFile({data4, fmt16}), E::Loaded, "", 16, 1, 4},
      {"20 bits held as 24", wavFile({fmtChunk(1, 1, 48000, 20), wavChunk("data", six)}), E::Loaded, "", 24, 1, 6},
      {"32 bits with data", wavFile({fmtChunk(1, 1, 48000, 32), data4}), E::Rejected, kBitDepths, 32, 1, 0},
      {"32 bits without data", wavFile({fmtChunk(1, 1, 48000, 32)}), E::Refused, "", 32, 1, 0},
      {"12 bits", wavFile({fmtChunk(1, 1, 48000, 12), data4}), E::Rejected, kBitDepths, 12, 1, 0},
      {"data but no format chunk", wavFile({data4}), E::Refused, "", 0, 0, 0},
      {"six channels", wavFile({fmtChunk(1, 6, 48000, 16), wavChunk("data", pattern(12))}), E::Loaded, "", 16, 6, 12},
      {"zero channels", wavFile({fmtChunk(1, 0, 44100, 16), data4}), E::Refused, "", 16, 0, 0},
      {"channel count 0x8000 reads negative", wavFile({fmtChunk(1, 0x8000, 44100, 16), data4}), E::Refused, "", 16,
       -32768, 0},
      {"zero bits", wavFile({fmtChunk(1, 1, 44100, 0), data4}), E::Refused, "", 0, 1, 0},
      {"bits 0x8000 read negative", wavFile({fmtChunk(1, 1, 44100, 0x8000), data4}), E::Refused, "", -32768, 1, 0},
      {"empty data chunk", wavFile({fmt16, wavChunk("data", {})}), E::Refused, "", 16, 1, 0},
      {"data size of 2^31 ends the walk", wavFile({fmt16, wavChunk("data", four, 0x80000000u)}), E::Refused, "", 16, 1,
       0},
      {"negative size after a good data chunk", wavFile({fmt16, data4, wavChunk("data", pattern(2), 0xFFFFFFF0u)}),
       E::Loaded, "", 16, 1, 4},
      {"RIFF size 0", wavFile({fmt16, data4}, 0), E::Loaded, "", 16, 1, 4},
      {"data behind the end the RIFF size gives", wavFile({fmt16, data4}, 4 + 24), E::Loaded, "", 16, 1, 4},
      {"odd data length kept", wavFile({fmt16, wavChunk("data", pattern(1001))}), E::Loaded, "", 16, 1, 1001},
      {"zero sample rate", wavFile({fmtChunk(1, 1, 0, 16), data4}), E::Loaded, "", 16, 1, 4},
      {"data longer than the file: what is there", wavFile({fmt16, wavChunk("data", pattern(10), 1000)}), E::Loaded, "",
       16, 1, 10},
      {"data chunk header at the very end", wavFile({fmt16, ByteWriter().tag("data").le32(100).take()}), E::Refused, "",
       16, 1, 0},
      {"format chunk cut off by the end", wavFile({data4, ByteWriter().tag("fmt ").le32(16).le16(1).le16(1).take()}),
       E::Refused, "", 0, 0, 0},
      {"trailing bytes too short for a header", concat({wavFile({fmt16, data4}), Bytes{1, 2, 3}}), E::Loaded, "", 16, 1,
       4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh model keeps the session of the previous case from leaking in, and -1, which no
    // case's file contains, shows whether the reader wrote the fields at all.
    model = SessionModel();
    model.BitDepth = -1;
    model.Channels = -1;
    const SessionReadResult r = readBytes(c.file);
    EXPECT_EQ(r.end, c.end);
    // A refusal must stay silent, so for it, as for a load, the message has to be empty.
    EXPECT_EQ(r.message, c.end == E::Rejected ? c.message : "");
    // A load does show a status while it runs but ends by blanking it, so the last one is empty
    // here too.
    EXPECT_EQ(progress.statuses.empty() ? "" : progress.statuses.back(), c.end == E::Rejected ? c.message : "");
    EXPECT_EQ(model.BitDepth, c.bitDepth);
    EXPECT_EQ(model.Channels, c.channels);
    if (c.end == E::Loaded) {
      EXPECT_EQ(model.bufferSize(), c.bufferSize);
    }
  }
}

TEST_F(WavReader, FormatFieldsAndSampleBytes) {
  // 20-bit stereo: three bytes a sample, copied as they stand.
  const Bytes samples = {0x00, 0x10, 0x80, 0xF0, 0xFF, 0x7F, 0x10, 0x00, 0x00, 0x00, 0x00, 0x80};
  ASSERT_TRUE(readBytes(wavFile({fmtChunk(1, 2, 48000, 20), wavChunk("data", samples)})).ok);
  EXPECT_EQ(buffer(), samples);
  // The depth is stored as that of the three-byte container; only the flag still tells that the
  // header said 20.
  EXPECT_EQ(model.BitDepth, 24);
  EXPECT_TRUE(model.is20bitfile);
  EXPECT_EQ(model.xasamplingrate, 48000);
  // Two channels of three bytes each make a frame of 6 bytes, hence 288000 bytes per second.
  EXPECT_EQ(model.blockalign, 6);
  EXPECT_EQ(model.bytespersecond, 6 * 48000);
  EXPECT_EQ(progress.statuses.front(), "Loading 24-Bit WAV-File, please wait...");

  // A later 24-bit file clears the flag; the header's own frame sizes are replaced.
  Bytes fmt = fmtBody(1, 1, 22050, 8);
  fmt[8] = 99;   // bytes per second, low byte
  fmt[12] = 77;  // block align
  // This read goes into the same model on purpose, as the flag set by the first file must be
  // cleared by the second. The frame sizes follow from channels, depth and rate: 1 * 8 / 8 = 1
  // byte a frame and 22050 bytes per second, not the 99 and 77 planted in the header.
  ASSERT_TRUE(readBytes(wavFile({wavChunk("fmt ", fmt), wavChunk("data", {0, 128, 255})})).ok);
  EXPECT_FALSE(model.is20bitfile);
  EXPECT_EQ(model.BitDepth, 8);
  EXPECT_EQ(model.blockalign, 1);
  EXPECT_EQ(model.bytespersecond, 22050);
  EXPECT_EQ(buffer(), (Bytes{0, 128, 255}));
  EXPECT_EQ(progress.statuses.front(), "Loading 8-Bit WAV-File, please wait...");
}

TEST_F(WavReader, CopiesInFiveMebibytePiecesWithProgressBeforeEachFullPiece) {
  struct Case {
    size_t length;
    std::vector<std::pair<int64_t, int64_t>> reports;
  };
  // Each pair is the number of full pieces and how many are done. 12000000 bytes hold two pieces
  // of 5242880, reported as (2, 0) and (2, 1) before each is copied. The remainder gets no report
  // of its own, and (0, 0) closes every load. One byte less than a piece leaves only that last
  // pair.
  const Case cases[] = {
      {5242879, {{0, 0}}},
      {5242880, {{1, 0}, {0, 0}}},
      {12000000, {{2, 0}, {2, 1}, {0, 0}}},  // remainder 1514240 bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    const Bytes samples = pattern(c.length, uint8_t(c.length));
    ASSERT_TRUE(readBytes(simpleWav(2, 44100, 16, samples)).ok);
    EXPECT_EQ(reports(), c.reports);
    EXPECT_TRUE(buffer() == samples);
    // The whole order of calls is fixed: overview reset, loading message, reports, blank status.
    // No "close-file" may appear, not even in the second and third case, which load over a session
    // that is still open.
    std::vector<std::string> expected = {"reset-overview", "status:Loading 16-Bit WAV-File, please wait..."};
    // The last report is left out here because it is added below together with the blank status
    // that follows it.
    for (size_t i = 0; i + 1 < c.reports.size(); ++i) expected.push_back("progress");
    expected.insert(expected.end(), {"progress", "status:"});
    EXPECT_EQ(callNames(), expected);
  }
}

TEST_F(WavReader, ManyTinyChunksAreWalkedQuickly) {
  // 2 MiB of empty chunks before the data: the walk reads headers through a
  // window, not one system call each, and ends.
  Bytes chunks;
  // An empty chunk is just its 8-byte header, so 262144 of them make the 2 MiB.
  for (int i = 0; i < 262144; ++i) {
    Bytes c = wavChunk("junk", {});
    chunks.insert(chunks.end(), c.begin(), c.end());
  }
  ASSERT_TRUE(readBytes(wavFile({fmtChunk(1, 1, 44100, 16), chunks, wavChunk("data", pattern(8))})).ok);
  // Eight bytes in the buffer prove that the walk got past all the empty chunks to the data.
  EXPECT_EQ(model.bufferSize(), 8);
}

// Whether this process holds a descriptor of the file that was at `path`
// and has been deleted since: then its disk space is not yet freed.
bool deletedFileHeldOpen(const std::string& path) {
  // On Linux each entry here is a link to an open file, and the kernel appends " (deleted)" to the
  // target once the file's name is gone. The path must be written as the kernel reports it,
  // absolute and without symbolic links, or a held file goes unnoticed.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    char target[4096];
    // readlink adds no terminating zero, so the string is built from the returned length; a failed
    // call gives -1 and the entry is skipped.
    const ssize_t n = ::readlink(entry.path().c_str(), target, sizeof target);
    if (n > 0 && std::string(target, static_cast<size_t>(n)) == path + " (deleted)") return true;
  }
  return false;
}

// The session file is held open from a successful load until the session is
// closed or replaced: a session file deleted while it is open keeps its disk
// space (and its inode number) until then, and no longer.
TEST_F(WavReader, TheSessionFileIsHeldFromItsLoadUntilTheSessionIsClosedOrReplaced) {
  // The step in "then" runs between deleting the file and looking for its descriptor.
  struct Case {
    const char* what;
    std::function<void()> then;  // after the session file was deleted
    bool held;
  };
  const Bytes wav = wavFile({fmtChunk(1, 1, 44100, 16), wavChunk("data", pattern(64))});
  // Refused and rejected loads differ here: a folder is turned down while the old session stays
  // open, whereas a compressed file is rejected only after the old session has been given up.
  const std::vector<Case> cases = {
      {"nothing else", [] {}, true},
      {"a load refused (a folder)", [this] { EXPECT_FALSE(read(dir.path()).ok); }, true},
      {"the session closed", [this] { model.closeSession(); }, false},
      {"another session loaded", [&] { EXPECT_TRUE(readBytes(wav, "other.wav").ok); }, false},
      {"a load rejected (compressed)",
       [this] {
         EXPECT_EQ(readBytes(wavFile({fmtChunk(2, 1, 44100, 16), wavChunk("data", pattern(4))}), "bad.wav").end,
                   SessionReadEnd::Rejected);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The first two cases end with their deleted file still held, and every case uses the same
    // path, so such a descriptor could be taken for the one of the next case.
    model.closeSession();
    const std::string path = dir.write("take.wav", wav);
    ASSERT_TRUE(read(path).ok);
    // Removing the name while the session is open is what makes a remaining descriptor
    // recognisable afterwards.
    std::filesystem::remove(path);
    c.then();
    EXPECT_EQ(deletedFileHeldOpen(path), c.held);
  }
}

}  // namespace
}  // namespace km::test
