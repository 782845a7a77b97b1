// The chunk locators, the chunk filter, the truncate tool and the in-file
// normaliser, on well-formed and on hostile files.

#include <gtest/gtest.h>

#include "ExportFixtures.h"
#include "common/RecordingProgress.h"
#include "common/TempDir.h"
#include "export/FadeTool.h"
#include "platform/FileStream.h"
#include "export/RiffChunks.h"
#include "export/WavTools.h"
#include "session/SessionReader.h"

namespace km {
namespace {

using test::Bytes;
using test::WavBuilder;

// A 16-bit mono file of 52 bytes: the form header takes bytes 0 to 11, the fmt chunk 12 to 35, the
// data header 36 to 43, and the samples start at 44. Many offsets below rest on this layout.
Bytes minimalWav() { return WavBuilder().fmt(1, 16).data(test::samples16({1, 2, 3, 4})).finish(); }

// Offsets of the chunk ids in a file, walked independently of the code under test.
std::vector<std::pair<std::string, size_t>> chunkIds(const Bytes& f) {
  std::vector<std::pair<std::string, size_t>> out;
  size_t p = 12;
  while (p + 8 <= f.size()) {
    uint32_t size = test::get32(f, p + 4);
    out.emplace_back(std::string(f.begin() + p, f.begin() + p + 4), p);
    // A payload of odd length is followed by a pad byte that its size field does not count: a size
    // of 5 moves the walk on by 8 + 5 + 1 = 14.
    p += 8 + size + (size & 1);
  }
  return out;
}

std::vector<std::string> idsOf(const Bytes& f) {
  std::vector<std::string> ids;
  for (auto& [id, at] : chunkIds(f)) ids.push_back(id);
  return ids;
}

// Moves the stream to `startPos`, runs one locator and checks that it puts the stream back there,
// whatever it found.
int64_t locate(const Bytes& file, int64_t (*locator)(FileStream&), int64_t startPos = 0) {
  test::TempDir dir;
  std::string path = dir.write("l.wav", file);
  FileStream f;
  EXPECT_TRUE(f.openRead(path));
  f.seek(startPos);
  int64_t r = locator(f);
  EXPECT_EQ(f.position(), startPos) << "position restored";
  return r;
}

// Each locator returns the offset of the payload, 8 bytes behind the chunk id, or 0 for "not
// found". Zero cannot be mistaken for a hit, as no payload can start before byte 20.
TEST(ChunkLocators, FindPayloadOffsets) {
  const Bytes data = test::samples16({1, 2});
  struct Case {
    const char* what;
    Bytes file;
    int64_t (*locator)(FileStream&);
    int64_t expected;
  };
  // The expected offsets add up from byte 12. With "abcd" of 3 bytes, the data id is at 12 + 8 + 3
  // + 1 = 24 and its payload at 32. Of the hostile sizes, 0xFFFFFFF8 is -8 when read as signed:
  // added to the 8 bytes of the header it gives a step of 0, and a walk that took it would stay on
  // the same chunk for ever.
  const std::vector<Case> cases = {
      {"fmt of a minimal file", minimalWav(), GetFMTHeaderPosition, 20},
      {"data of a minimal file", minimalWav(), GetDATAHeaderPosition, 44},
      {"lower-case form tags", WavBuilder("riff", "wave").fmt(1, 16).data(data).finish(), GetDATAHeaderPosition, 44},
      {"mixed-case data id", WavBuilder().fmt(1, 16).data(data, "DaTa").finish(), GetDATAHeaderPosition, 44},
      {"an odd chunk is followed by its pad byte", WavBuilder().chunk("abcd", {1, 2, 3}).data(data).finish(),
       GetDATAHeaderPosition, 32},
      {"an empty chunk moves the walk on by 8", WavBuilder().chunk("abcd", {}).data(data).finish(),
       GetDATAHeaderPosition, 28},
      {"the first of two data chunks", WavBuilder().data(data).data(data).finish(), GetDATAHeaderPosition, 20},
      {"no data chunk", WavBuilder().fmt(1, 16).finish(), GetDATAHeaderPosition, 0},
      {"smpl", WavBuilder().fmt(1, 16).smpl({{1, 2}}).finish(), GetSMPLHeaderPosition, 44},
      {"inst", WavBuilder().fmt(1, 16).chunk("inst", Bytes(7, 0)).finish(), GetInstHeaderPosition, 44},
      {"not a WAVE file", WavBuilder("RIFF", "AIFF").data(data).finish(), GetDATAHeaderPosition, 0},
      {"too short for a form header", Bytes{'R', 'I', 'F', 'F', 0}, GetDATAHeaderPosition, 0},
      // hostile: the walk must end
      {"negative size ends the walk", WavBuilder().chunk("junk", {}, 0xFFFFFFF8).data(data).finish(),
       GetDATAHeaderPosition, 0},
      {"a cut-off header ends the walk", WavBuilder().fmt(1, 16).raw({'d', 'a', 't', 'a', 4}).finish(),
       GetDATAHeaderPosition, 0},
      {"a size past the end ends the walk", WavBuilder().chunk("junk", {}, 0x7FFFFFFF).data(data).finish(),
       GetDATAHeaderPosition, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(locate(c.file, c.locator), c.expected) << c.what;
}

TEST(ChunkLocators, RestoreThePositionAndIgnoreTheRiffSize) {
  Bytes file = WavBuilder().fmt(1, 16).data(test::samples16({1, 2})).finish();
  std::memset(file.data() + 4, 0, 4);  // RIFF size 0: the data chunk still counts
  // The file is 48 bytes long, so the stream starts past its end, and even that position must be
  // restored. The next call covers a search that finds nothing.
  EXPECT_EQ(locate(file, GetDATAHeaderPosition, 100), 44);
  EXPECT_EQ(locate(file, GetSMPLHeaderPosition, 7), 0);
}

TEST(ChunkLocators, CheckTellsWhetherAFileHasData) {
  test::TempDir dir;
  EXPECT_TRUE(CheckifDATAAbschnittVorhanden(dir.write("a.wav", minimalWav())));
  EXPECT_FALSE(CheckifDATAAbschnittVorhanden(dir.write("b.wav", WavBuilder().fmt(1, 16).finish())));
  EXPECT_FALSE(CheckifDATAAbschnittVorhanden(dir.path()));
  EXPECT_FALSE(CheckifDATAAbschnittVorhanden(dir.file("missing.wav")));
  EXPECT_FALSE(CheckifDATAAbschnittVorhanden(""));
  std::string locked = dir.write("c.wav", minimalWav());
  std::filesystem::permissions(locked, std::filesystem::perms(0444));
  // The contents are those of the first file, which passed; the read-only mode alone turns the
  // answer to false.
  EXPECT_FALSE(CheckifDATAAbschnittVorhanden(locked));
}

TEST(HeaderReduce, KeepsOnlyTheSamplerChunksInTheChosenOrder) {
  const Bytes fmtOnly = WavBuilder().fmt(1, 16).finish();
  const Bytes fmtChunk(fmtOnly.begin() + 12, fmtOnly.end());
  struct Case {
    const char* what;
    Bytes file;
    bool samplerFirst;
    std::vector<std::string> ids;
  };
  const Bytes d = test::samples16({1, 2, 3});
  // The fmt chunk comes first, then the data with smpl and inst before or behind it as the flag
  // says, then acid. A file without a data chunk is accepted if its walk ends cleanly, as the last
  // case shows.
  const std::vector<Case> cases = {
      {"LIST dropped", WavBuilder().fmt(1, 16).chunk("LIST", Bytes(10, 'i')).data(d).finish(), false, {"fmt ", "data"}},
      {"sampler chunks first",
       WavBuilder().fmt(1, 16).data(d).smpl({}).chunk("inst", Bytes(7, 1)).finish(),
       true,
       {"fmt ", "smpl", "inst", "data"}},
      {"sampler chunks after the data",
       WavBuilder().fmt(1, 16).smpl({}).data(d).finish(),
       false,
       {"fmt ", "data", "smpl"}},
      {"acid always last",
       WavBuilder().chunk("acid", Bytes(24, 2)).fmt(1, 16).data(d).finish(),
       true,
       {"fmt ", "data", "acid"}},
      {"two smpl chunks keep their order",
       WavBuilder().fmt(1, 16).smpl({{1, 2}}).data(d).smpl({{3, 4}}).finish(),
       false,
       {"fmt ", "data", "smpl", "smpl"}},
      {"ids keep their letter case",
       WavBuilder().fmt(1, 16, 1, 44100, "FMT ").data(d, "DATA").finish(),
       false,
       {"FMT ", "DATA"}},
      {"fact and cue dropped",
       WavBuilder().chunk("fact", Bytes(4, 0)).fmt(1, 16).chunk("cue ", Bytes(4, 0)).finish(),
       false,
       {"fmt "}},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    std::string path = dir.write("h.wav", c.file);
    ASSERT_TRUE(HeaderReduce(path, c.samplerFirst)) << c.what;
    Bytes out = test::readAll(path);
    EXPECT_EQ(idsOf(out), c.ids) << c.what;
    // The RIFF size counts everything behind its own field, so it is the file length less 8. It
    // has to be written anew because dropped chunks make the file shorter.
    EXPECT_EQ(test::get32(out, 4), out.size() - 8) << c.what;
    EXPECT_EQ(std::string(out.begin(), out.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(out.begin() + 8, out.begin() + 12), "WAVE");
  }
}

TEST(HeaderReduce, CopiesKeptChunksByteForByteWithAZeroPad) {
  test::TempDir dir;
  const Bytes smplPayload = {1, 2, 3, 4, 5};  // odd
  // The smpl chunk gets a pad byte of 0xEE, so that a pad copied from the source would show up in
  // the result, where 0 is expected. The LIST chunk checks that the data moves up to close the
  // gap.
  Bytes file =
      WavBuilder().fmt(2, 24).chunk("smpl", smplPayload, -1, 0xEE).chunk("LIST", Bytes(3, 9)).data({7, 7}).finish();
  std::string path = dir.write("p.wav", file);
  ASSERT_TRUE(HeaderReduce(path, true));
  Bytes out = test::readAll(path);
  // fmt (24 bytes) as in the source, then smpl: header, 5 bytes, pad 0
  EXPECT_TRUE(std::equal(out.begin() + 12, out.begin() + 36, file.begin() + 12));
  const Bytes smpl(out.begin() + 36, out.begin() + 50);
  EXPECT_EQ(smpl, (Bytes{'s', 'm', 'p', 'l', 5, 0, 0, 0, 1, 2, 3, 4, 5, 0}));
  EXPECT_EQ(Bytes(out.begin() + 50, out.end()), (Bytes{'d', 'a', 't', 'a', 2, 0, 0, 0, 7, 7}));
}

TEST(HeaderReduce, AFileWithNoKeptChunkBecomesTheBareForm) {
  test::TempDir dir;
  std::string path = dir.write("e.wav", WavBuilder().chunk("LIST", Bytes(4, 0)).finish());
  ASSERT_TRUE(HeaderReduce(path, false));
  // The size is 4 because only the "WAVE" tag is left behind the size field.
  EXPECT_EQ(test::readAll(path), (Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}));
}

// Files every rewriting tool must refuse and leave exactly as they were. (A
// bad chunk after the data is another matter: see the shapes below.)
std::vector<std::pair<const char*, Bytes>> hostileFiles() {
  // Each file also has a sampler chunk with a loop that ends at frame 10 of 400, so the truncate
  // tool would have something to cut if it went past the defect.
  const Bytes d = test::samples16(std::vector<int16_t>(400, 100));
  return {
      {"not WAVE", WavBuilder("RIFF", "AIFF").fmt(1, 16).data(d).smpl({{0, 10}}).finish()},
      {"negative chunk size", WavBuilder().fmt(1, 16).chunk("junk", {}, 0x80000000).data(d).smpl({{0, 10}}).finish()},
      {"data chunk longer than the file", WavBuilder().fmt(1, 16).smpl({{0, 10}}).chunk("data", d, 5000).finish()},
  };
}

TEST(WavTools, HostileFilesAreRefusedAndLeftAsTheyWere) {
  // The session has the width, channel count and samples of the hostile files, and its peak is
  // known, so the defect in the file is what the normaliser has to refuse.
  SessionModel session = test::makeSession(16, 1, test::samples16(std::vector<int16_t>(400, 100)), "/elsewhere/s.wav");
  session.LautestesSampleInSession = 100;
  for (const auto& [what, file] : hostileFiles()) {
    test::TempDir dir;
    std::string path = dir.write("h.wav", file);
    test::RecordingProgress progress;
    EXPECT_FALSE(HeaderReduce(path, true)) << what;
    EXPECT_FALSE(TruncateTool(path)) << what;
    EXPECT_FALSE(NewNormalizeTool(path, session, progress)) << what;
    EXPECT_EQ(test::readAll(path), file) << what;
    EXPECT_TRUE(test::noTempFiles(dir.path())) << what;
  }
}

// The ways a chunk walk can end, each after a complete file of fmt, data and
// a sampler chunk: the walk ends at the bad chunk, which is not used, and what
// was found before it is. The tools that rewrite a file work as on the clean
// file; the chunk filter strips the junk, the truncate tool keeps it in the
// tail as it stands; the normaliser, which writes the recording itself, takes
// only a file whose walk ends cleanly.
struct WalkShape {
  const char* what;
  Bytes tail;  // what follows the sampler chunk
};
// Three stray bytes are too few for an 8-byte header; the last two tails have a whole header whose
// size cannot be followed. The first entry, with no tail, is the control.
const std::vector<WalkShape> kWalkShapes = {
    {"clean", {}},
    {"three stray bytes after the last chunk", {'L', 'I', 'S'}},
    {"a LIST chunk whose size runs past the end", {'L', 'I', 'S', 'T', 0x9F, 0x86, 0x01, 0x00, 1, 2}},
    {"a negative size", {'j', 'u', 'n', 'k', 0x00, 0x00, 0x00, 0x80, 7, 7, 7, 7, 7, 7}},
};

// 16-bit mono, 400 frames of 1000, one loop from frame 100 to frame 300.
const Bytes kShapeData = test::samples16(std::vector<int16_t>(400, 1000));
// The samples take bytes 44 to 843, the sampler chunk starts at 844 with its payload at 852, and
// the tail starts at 912, since a chunk with one loop has 8 + 36 + 24 bytes.
Bytes shapeFile(const Bytes& tail) {
  return WavBuilder().fmt(1, 16).data(kShapeData).smpl({{100, 300}}).raw(tail).finish();
}
// Sets the size field to the real length, which is needed after pieces have been joined by hand.
// The file must have at least 8 bytes, or the subtraction would wrap.
Bytes withRiffSize(Bytes file) {
  const uint32_t size = static_cast<uint32_t>(file.size() - 8);
  std::memcpy(file.data() + 4, &size, 4);
  return file;
}
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(WavTools, AWalkThatEndsBadlyKeepsWhatItFoundBefore) {
  const Bytes clean = shapeFile({});
  const Bytes smplChunk(clean.begin() + 44 + 800, clean.end());
  // The clean file as each tool leaves it.
  Bytes faded;
  {
    test::TempDir dir;
    std::string path = dir.write("f.wav", clean);
    // The clean file is faded first to get a reference. The check that it changed matters: with a
    // fade that did nothing, the comparison in the loop below would pass without proving anything.
    ASSERT_TRUE(FadeTool(path, 10, 10, false));
    faded = test::readAll(path);
    ASSERT_NE(faded, clean);
  }
  // The loop ends at frame 300, and at 2 bytes a frame that leaves 600 of the 800 data bytes. The
  // RIFF size does not yet count the sampler chunk joined on here; withRiffSize corrects it once
  // the tail is added.
  const Bytes truncatedHead =
      Bytes(WavBuilder().fmt(1, 16).data(Bytes(kShapeData.begin(), kShapeData.begin() + 600)).finish()) + smplChunk;

  for (const auto& [what, tail] : kWalkShapes) {
    const Bytes file = shapeFile(tail);
    test::TempDir dir;

    // The locators find every chunk before the bad one.
    std::string path = dir.write("l.wav", file);
    FileStream f;
    ASSERT_TRUE(f.openRead(path));
    EXPECT_EQ(GetFMTHeaderPosition(f), 20) << what;
    EXPECT_EQ(GetDATAHeaderPosition(f), 44) << what;
    EXPECT_EQ(GetSMPLHeaderPosition(f), 44 + 800 + 8) << what;
    EXPECT_EQ(GetInstHeaderPosition(f), 0) << what;
    EXPECT_TRUE(CheckifDATAAbschnittVorhanden(path)) << what;

    // The fade: the same samples as in the clean file, nothing else changed.
    path = dir.write("f.wav", file);
    ASSERT_TRUE(FadeTool(path, 10, 10, false)) << what;
    Bytes expected = file;
    // Only the 800 sample bytes come from the faded clean file, so the comparison also proves that
    // the headers, the sampler chunk and the tail stay as they were.
    std::copy(faded.begin() + 44, faded.begin() + 44 + 800, expected.begin() + 44);
    EXPECT_EQ(test::readAll(path), expected) << what;

    // The chunk filter: the clean file, the junk stripped.
    path = dir.write("h.wav", file);
    // With false the sampler chunk goes behind the data, which is the order the clean file already
    // has; with true the result could not equal it.
    ASSERT_TRUE(HeaderReduce(path, false)) << what;
    EXPECT_EQ(test::readAll(path), clean) << what;

    // The truncate tool: the data cut at the loop end, the rest kept as it stands.
    path = dir.write("t.wav", file);
    ASSERT_TRUE(TruncateTool(path)) << what;
    EXPECT_EQ(test::readAll(path), withRiffSize(truncatedHead + tail)) << what;

    // The normaliser: only the clean walk.
    path = dir.write("n.wav", file);
    SessionModel session = test::makeSession(16, 1, kShapeData, dir.file("session.wav"));
    session.LautestesSampleInSession = 16320;
    test::RecordingProgress progress;
    // The recording matches the session in format and length in every shape, so a bad tail alone
    // causes the refusal.
    EXPECT_EQ(NewNormalizeTool(path, session, progress), tail.empty()) << what;
    if (!tail.empty()) {
      EXPECT_EQ(test::readAll(path), file) << what;
    }
    EXPECT_TRUE(test::noTempFiles(dir.path())) << what;
  }
}

TEST(HeaderReduce, ABadChunkBeforeAnyDataLeavesTheFileAlone) {
  // The samples may lie behind the bad chunk: stripping would lose them.
  for (const Bytes& bad : {Bytes{'j', 'u', 'n', 'k', 0, 0, 0, 0x80}, Bytes{'L', 'I', 'S'}}) {
    test::TempDir dir;
    // A file without data passes in the "fact and cue dropped" case above. Here the walk has met
    // neither a data chunk nor a clean end, so it cannot be known whether samples follow.
    const Bytes file = WavBuilder().fmt(1, 16).raw(bad).finish();
    std::string path = dir.write("h.wav", file);
    EXPECT_FALSE(HeaderReduce(path, false));
    EXPECT_EQ(test::readAll(path), file);
  }
}

TEST(WavTools, LockedFilesFoldersAndTheSessionFileAreRefused) {
  test::TempDir dir;
  const Bytes file =
      WavBuilder().fmt(1, 16).data(test::samples16(std::vector<int16_t>(100, 5))).smpl({{0, 10}}).finish();
  std::string locked = dir.write("locked.wav", file);
  std::filesystem::permissions(locked, std::filesystem::perms(0444));
  std::string session = dir.write("session.wav", file);
  SessionModel model = test::makeSession(16, 1, test::samples16(std::vector<int16_t>(100, 5)), session);
  model.LautestesSampleInSession = 5;
  test::RecordingProgress progress;
  for (const std::string& path : {locked, dir.path(), dir.file("missing.wav"), std::string()}) {
    EXPECT_FALSE(HeaderReduce(path, false)) << path;
    EXPECT_FALSE(TruncateTool(path)) << path;
    EXPECT_FALSE(NewNormalizeTool(path, model, progress)) << path;
  }
  // The last argument names the session's file; when it equals the path to rewrite, both tools
  // refuse, though the file is writable and has a loop to cut. The normaliser is not asked here
  // because it may rewrite the session's own file, as a later test shows.
  EXPECT_FALSE(HeaderReduce(session, false, session));
  EXPECT_FALSE(TruncateTool(session, session));
  EXPECT_EQ(test::readAll(session), file);
  EXPECT_EQ(test::readAll(locked), file);
}

// A file whose data is `frames` frames of `bytesPerFrame` counting bytes.
Bytes countingData(int64_t bytes) {
  Bytes b(static_cast<size_t>(bytes));
  // The factor 7 shares no divisor with 256, so the bytes run through all 256 values before they
  // repeat, and a copy shifted by a few bytes cannot compare equal.
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 7);
  return b;
}

TEST(TruncateTool, CutsTheDataAtTheLastLoopEnd) {
  test::TempDir dir;
  const Bytes data = countingData(400000);  // 16-bit stereo, 100000 frames
  // A loop end counts as the number of frames to keep: 60000 frames of 4 bytes are 240000 bytes,
  // so 160000 of the 400000 go.
  Bytes file = WavBuilder().fmt(2, 16).data(data).smpl({{100, 60000}}).finish();
  std::string path = dir.write("t.wav", file);
  ASSERT_TRUE(TruncateTool(path));
  Bytes out = test::readAll(path);
  EXPECT_EQ(out.size(), file.size() - 160000);
  EXPECT_EQ(test::get32(out, 4), out.size() - 8);
  EXPECT_EQ(test::get32(out, 40), 240000u);
  EXPECT_TRUE(std::equal(out.begin() + 44, out.begin() + 44 + 240000, data.begin()));
  // the sampler chunk follows unchanged
  EXPECT_TRUE(std::equal(out.begin() + 44 + 240000, out.end(), file.begin() + 44 + 400000));
}

TEST(TruncateTool, CutsAtTheLargestEndOfAllLoops) {
  test::TempDir dir;
  // The largest end, 50000, is neither in the first sampler chunk nor in the last loop, so a tool
  // that looked at just one of those would cut at 30000 or 20. The right cut is 50000 * 4 = 200000
  // bytes.
  Bytes file =
      WavBuilder().fmt(2, 16).smpl({{0, 30000}}).data(countingData(400000)).smpl({{0, 50000}, {1, 20}}).finish();
  std::string path = dir.write("t.wav", file);
  ASSERT_TRUE(TruncateTool(path));
  Bytes out = test::readAll(path);
  auto ids = chunkIds(out);
  ASSERT_EQ(idsOf(out), (std::vector<std::string>{"fmt ", "smpl", "data", "smpl"}));
  EXPECT_EQ(test::get32(out, ids[2].second + 4), 200000u);
  // both sampler chunks kept byte for byte
  const size_t headSmpl = 36;
  EXPECT_TRUE(std::equal(out.begin() + headSmpl, out.begin() + ids[2].second, file.begin() + headSmpl));
  // The second sampler chunk ends the file: 8 bytes of header, a head of 36 and two loops of 24
  // bytes each.
  const size_t tailOld = file.size() - (8 + 36 + 48);
  EXPECT_TRUE(std::equal(out.begin() + ids[3].second, out.end(), file.begin() + tailOld));
}

TEST(TruncateTool, PadsAnOddCutAndDropsAnOldPad) {
  test::TempDir dir;
  {
    // 24-bit mono, loop end 1001: 3003 bytes, a pad byte, the next chunk even
    Bytes file = WavBuilder().fmt(1, 24).data(countingData(6000)).smpl({{0, 1001}}).finish();
    std::string path = dir.write("a.wav", file);
    ASSERT_TRUE(TruncateTool(path));
    Bytes out = test::readAll(path);
    EXPECT_EQ(test::get32(out, 40), 3003u);
    // Byte 3003 of the old data is 29 (3003 * 7 modulo 256), so a 0 here shows that the pad was
    // written and is not a leftover sample byte.
    EXPECT_EQ(out[44 + 3003], 0);
    EXPECT_EQ(std::string(out.begin() + 44 + 3004, out.begin() + 44 + 3008), "smpl");
  }
  {
    // an odd old data size (1001 bytes, 8-bit) cut to 500: the old pad byte goes
    Bytes file = WavBuilder().fmt(1, 8).data(countingData(1001)).smpl({{0, 500}}).finish();
    std::string path = dir.write("b.wav", file);
    ASSERT_TRUE(TruncateTool(path));
    Bytes out = test::readAll(path);
    EXPECT_EQ(test::get32(out, 40), 500u);
    // An even cut needs no pad, so the sampler chunk follows at 44 + 500. The total below would be
    // one byte more if the old pad had been kept.
    EXPECT_EQ(std::string(out.begin() + 544, out.begin() + 548), "smpl");
    EXPECT_EQ(out.size(), 544u + 8 + 36 + 24);
  }
  {
    // 20 bits, stereo, loop end 100: 3-byte samples, 600 bytes
    Bytes file = WavBuilder().fmt(2, 20).data(countingData(1200)).smpl({{0, 100}}).finish();
    std::string path = dir.write("c.wav", file);
    ASSERT_TRUE(TruncateTool(path));
    // Samples of 20 bits are stored in whole bytes, 3 each: 100 frames * 2 channels * 3 = 600.
    EXPECT_EQ(test::get32(test::readAll(path), 40), 600u);
  }
}

TEST(TruncateTool, LeavesFilesItCannotCutUnchanged) {
  const Bytes d = countingData(400);
  // False covers both an unfit file and one with nothing to cut. 400 bytes of 16-bit mono are 200
  // frames, so an end of 200 is the exact limit. The declared loop count is held against the
  // chunk's real length: 7 loops need 36 + 7 * 24 = 204 bytes, and the chunk has 60.
  const std::vector<std::pair<const char*, Bytes>> cases = {
      {"no sampler chunk", WavBuilder().fmt(1, 16).data(d).finish()},
      {"no loops", WavBuilder().fmt(1, 16).data(d).smpl({}).finish()},
      {"loop end at the data's end", WavBuilder().fmt(1, 16).data(d).smpl({{0, 200}}).finish()},
      {"loop end beyond the data", WavBuilder().fmt(1, 16).data(d).smpl({{0, 900}}).finish()},
      {"float format", WavBuilder().fmt(1, 32, 3).data(d).smpl({{0, 10}}).finish()},
      {"no fmt chunk", WavBuilder().data(d).smpl({{0, 10}}).finish()},
      {"loop count beyond the chunk", WavBuilder().fmt(1, 16).data(d).smpl({{0, 10}}, 7).finish()},
      {"huge loop count", WavBuilder().fmt(1, 16).data(d).smpl({{0, 10}}, 0x7FFFFFFF).finish()},
      {"sampler chunk too short for its head", WavBuilder().fmt(1, 16).data(d).chunk("smpl", Bytes(30, 0)).finish()},
  };
  for (const auto& [what, file] : cases) {
    test::TempDir dir;
    std::string path = dir.write("u.wav", file);
    EXPECT_FALSE(TruncateTool(path)) << what;
    EXPECT_EQ(test::readAll(path), file) << what;
  }
  test::TempDir dir;
  // The tag 0xFFFE is let through where the float tag 3 above is refused; the file is otherwise
  // ordinary 16-bit mono with 190 frames to cut.
  std::string path = dir.write("x.wav", WavBuilder().fmt(1, 16, 0xFFFE).data(d).smpl({{0, 10}}).finish());
  EXPECT_TRUE(TruncateTool(path)) << "the extensible tag passes";
}

struct NormaliseSession {
  SessionModel model;
  std::string path;
};

// A session and a copy of its WAV file (the tool never touches the session file itself).
NormaliseSession normaliseCase(const test::TempDir& dir, int bits, const Bytes& samples, double peak) {
  NormaliseSession s;
  s.path = dir.write("copy.wav", WavBuilder().fmt(1, bits).data(samples).finish());
  s.model = test::makeSession(bits, 1, samples, dir.file("session.wav"));
  // The peak is set by hand, not measured, so that a case can pick any gain, even one too large
  // for its samples.
  s.model.LautestesSampleInSession = peak;
  return s;
}

TEST(NewNormalizeTool, ScalesTheSessionsSamplesToItsTarget) {
  struct Case {
    const char* what;
    int bits;
    Bytes in;
    double peak;
    Bytes out;
  };
  // The gain is a target divided by the session's peak. At 16 bits the target is 32640: a peak of
  // 16320 gives 2, and 3 * 32640 / 32768 = 2.99 is cut to 2. At 24 bits it is 8355840. At 8 bits
  // it is 127, and the gain applies to the distance from 128: 138 is 10 above, becomes 20 above
  // and so 148. With a peak of 64, 200 would become 270 and is held at 255.
  const std::vector<Case> cases = {
      {"16-bit, gain 2", 16, test::samples16({1000, -16320}), 16320, test::samples16({2000, -32640})},
      {"16-bit truncation toward zero", 16, test::samples16({3, -3}), 32768, test::samples16({2, -2})},
      {"24-bit, gain 2", 24, {0xFF, 0xFF, 0xFF, 0, 0, 0}, 4177920, {0xFE, 0xFF, 0xFF, 0, 0, 0}},
      {"8-bit silence stays", 8, {128, 128}, 5, {128, 128}},
      {"8-bit gain 2 around 128", 8, {138, 118}, 63.5, {148, 108}},
      {"8-bit clips at 0 and 255", 8, {200, 50}, 64, {255, 0}},
      {"16-bit clips a too small peak", 16, test::samples16({30000, -30000}), 16000, test::samples16({32767, -32768})},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    NormaliseSession s = normaliseCase(dir, c.bits, c.in, c.peak);
    const Bytes before = test::readAll(s.path);
    test::RecordingProgress progress;
    ASSERT_TRUE(NewNormalizeTool(s.path, s.model, progress)) << c.what;
    Bytes after = test::readAll(s.path);
    ASSERT_EQ(after.size(), before.size()) << c.what;
    EXPECT_EQ(Bytes(after.begin() + 44, after.end()), c.out) << c.what;
    EXPECT_TRUE(std::equal(after.begin(), after.begin() + 44, before.begin())) << c.what;
  }
}

TEST(NewNormalizeTool, NormalisesTheSessionsOwnFile) {
  test::TempDir dir;
  const std::vector<int16_t> samples{1000, -16320, 5, 0, -1};
  // The LIST chunk pushes the samples from byte 44 to 58, so a tool that took 44 for granted would
  // change the wrong bytes.
  const Bytes file = WavBuilder().fmt(1, 16).chunk("LIST", Bytes(6, 'i')).data(test::samples16(samples)).finish();
  const std::string path = dir.write("session.wav", file);
  auto load = [&](SessionModel& model) {
    test::RecordingProgress quiet;
    return Einlesen_FuellePuffer(path, model, quiet, {path, false, false, false}).ok;
  };
  SessionModel session;
  ASSERT_TRUE(load(session));
  session.LautestesSampleInSession = 16320;  // as the overview measures it: gain 2

  // Converted in memory, the buffer no longer holds the file's samples.
  test::RecordingProgress progress;
  session.convertiondone = true;
  EXPECT_FALSE(NewNormalizeTool(path, session, progress));
  EXPECT_EQ(test::readAll(path), file);
  session.convertiondone = false;

  ASSERT_TRUE(NewNormalizeTool(path, session, progress));
  EXPECT_TRUE(test::noTempFiles(dir.path()));
  const Bytes after = test::readAll(path);
  ASSERT_EQ(after.size(), file.size());
  EXPECT_TRUE(std::equal(after.begin(), after.end() - 10, file.begin())) << "only the samples change";

  // Read back as a new session: the normalised samples.
  SessionModel reloaded;
  ASSERT_TRUE(load(reloaded));
  const Bytes held(reloaded.dataalsmemoryblock->data(), reloaded.dataalsmemoryblock->data() + reloaded.bufferSize());
  EXPECT_EQ(test::decode16(held, 0, samples.size()), (std::vector<int16_t>{2000, -32640, 10, 0, -2}));
}

TEST(NewNormalizeTool, RefusesFilesThatDoNotMatchTheSession) {
  const Bytes d = test::samples16({100, -100, 50, 0});
  struct Case {
    const char* what;
    Bytes file;
    int64_t bits, channels;
    double peak;
  };
  // The normaliser is stricter than the truncate tool, which takes 20-bit files. A peak of 0
  // yields no gain, since the target is divided by it.
  const std::vector<Case> cases = {
      {"20 bits", WavBuilder().fmt(1, 20).data(Bytes(6, 1)).finish(), 24, 1, 100},
      {"float tag", WavBuilder().fmt(1, 16, 3).data(d).finish(), 16, 1, 100},
      {"width differs from the session", WavBuilder().fmt(1, 16).data(d).finish(), 8, 1, 100},
      {"channels differ", WavBuilder().fmt(2, 16).data(d).finish(), 16, 1, 100},
      {"data length differs", WavBuilder().fmt(1, 16).data(test::samples16({1, 2})).finish(), 16, 1, 100},
      {"peak unknown", WavBuilder().fmt(1, 16).data(d).finish(), 16, 1, 0},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    std::string path = dir.write("n.wav", c.file);
    // The session is built from the same 8 bytes in each case. Where width or channels differ, the
    // byte counts are therefore equal, and only a comparison of the format can tell file and
    // session apart.
    SessionModel m = test::makeSession(c.bits, c.channels, d, dir.file("session.wav"));
    m.LautestesSampleInSession = c.peak;
    test::RecordingProgress progress;
    EXPECT_FALSE(NewNormalizeTool(path, m, progress)) << c.what;
    EXPECT_EQ(test::readAll(path), c.file) << c.what;
  }
}

TEST(NewNormalizeTool, AcceptsOddIdsAndRewritesOnlyTheLastDataChunk) {
  test::TempDir dir;
  const Bytes d = test::samples16({1000, 2000});
  // Both data chunks have 4 bytes, the length of the session's data, so length cannot decide
  // between them: the last one is taken. The data locator, by contrast, stops at the first.
  Bytes file = WavBuilder("riff", "wave").fmt(1, 16, 0xFFFE, 44100, "FMT ").data(Bytes(4, 9), "DATA").data(d).finish();
  std::string path = dir.write("m.wav", file);
  SessionModel m = test::makeSession(16, 1, d, dir.file("session.wav"));
  m.LautestesSampleInSession = 16320;
  test::RecordingProgress progress;
  ASSERT_TRUE(NewNormalizeTool(path, m, progress));
  Bytes out = test::readAll(path);
  EXPECT_TRUE(std::equal(out.begin(), out.end() - 4, file.begin()));
  EXPECT_EQ(Bytes(out.end() - 4, out.end()), test::samples16({2000, 4000}));
}

TEST(NewNormalizeTool, WithoutDataThereIsNothingToDo) {
  test::TempDir dir;
  const Bytes file = WavBuilder().fmt(1, 16).finish();
  std::string path = dir.write("n.wav", file);
  SessionModel m = test::makeSession(16, 1, test::samples16({1}), dir.file("session.wav"));
  m.LautestesSampleInSession = 1;
  test::RecordingProgress progress;
  // A clean file without data counts as success and stays untouched, unlike a mismatch, which
  // returns false.
  EXPECT_TRUE(NewNormalizeTool(path, m, progress));
  EXPECT_EQ(test::readAll(path), file);
}

TEST(NewNormalizeTool, ReportsProgressEvery700000SamplesAndHidesTheBar) {
  {
    test::TempDir dir;
    // The samples are all 10 and the peak is 20, so the gain is 32640 / 20 = 1632 and each sample
    // becomes 16320.
    NormaliseSession s = normaliseCase(dir, 16, test::samples16(std::vector<int16_t>(1500000, 10)), 20);
    test::RecordingProgress progress;
    ASSERT_TRUE(NewNormalizeTool(s.path, s.model, progress));
    std::vector<std::pair<int64_t, int64_t>> reports;
    for (const auto& c : progress.calls) reports.emplace_back(c.total, c.done);
    // Progress is given as byte offsets in the file. Reports come with the 700000th and the
    // 1400000th sample, which are 699999 and 1399999 when counted from 0; the next would be due at
    // 2100000, past the end. The closing (0, 0) hides the bar.
    const int64_t end = 44 + 3000000;
    EXPECT_EQ(reports,
              (std::vector<std::pair<int64_t, int64_t>>{{end, 44 + 2 * 699999}, {end, 44 + 2 * 1399999}, {0, 0}}));
    // The last sample lies 100000 samples behind the last report, so this shows that the remainder
    // was written too.
    EXPECT_EQ(test::decode16(test::readAll(s.path), 44 + 2 * 1499999, 1)[0], 16320);
  }
  {
    test::TempDir dir;
    NormaliseSession s = normaliseCase(dir, 16, test::samples16(std::vector<int16_t>(1000, 10)), 20);
    test::RecordingProgress progress;
    ASSERT_TRUE(NewNormalizeTool(s.path, s.model, progress));
    // 1000 samples do not reach the first report, which leaves only the call that hides the bar.
    ASSERT_EQ(progress.calls.size(), 1u);
    EXPECT_EQ(progress.calls[0].total, 0);
  }
}

}  // namespace
}  // namespace km
