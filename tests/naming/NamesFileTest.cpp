// The names file on disk: Windows-1252 bytes in and out, byte for byte, and
// what a failed read or write reports.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "naming/Windows1252.h"
#include "platform/Utf8.h"
#include "naming/file/NamesFile.h"

namespace km {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string str(const Bytes& b) { return std::string(b.begin(), b.end()); }

struct RoundTrip {
  const char* what;
  Bytes file;        // the bytes on disk
  std::string text;  // the text they stand for, as UTF-8
};

TEST(NamesFile, FileAndTextRoundTripByteForByte) {
  const RoundTrip cases[] = {
      {"three words, no line end", {'c', '3', ' ', 'c', '#', '3', ' ', 'd', '3'}, "c3 c#3 d3"},
      {"e acute is E9", {'c', 'a', 'f', 0xE9}, "caf\xC3\xA9"},
      {"80 is the euro sign",
       {0x80, '1'},
       "\xE2\x82\xAC"
       "1"},
      {"a no-break space stays one",
       {'c', '3', 0xA0, 'd', '3'},
       "c3\xC2\xA0"
       "d3"},
      {"a line break inside", {'c', '3', '\n', 'd', '3'}, "c3\nd3"},
      {"CR LF stays CR LF", {'c', '3', '\r', '\n', 'd', '3', '\r', '\n'}, "c3\r\nd3\r\n"},
      {"blanks at both ends are kept", {' ', 'c', '3', ' '}, " c3 "},
      {"empty text, empty file", {}, ""},
      {"the five undefined bytes are their control characters",
       {0x81, 0x8D, 0x8F, 0x90, 0x9D},
       "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
      {"FF and 9F", {0xFF, 0x9F}, "\xC3\xBF\xC5\xB8"},
  };
  test::TempDir dir;
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string loaded = dir.write("in.txt", c.file);
    const NamesFileResult read = readNamesFile(loaded);
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.text, c.text);
    const std::string saved = dir.file("Names.txt");
    const NamesFileResult written = writeNamesFile(saved, read.text);
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_EQ(fileBytes(saved), c.file);
  }
}

TEST(NamesFile, EveryByteSurvivesALoadAndASave) {
  Bytes all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
  EXPECT_EQ(encodeWindows1252(decodeWindows1252(str(all))), str(all));
  test::TempDir dir;
  const NamesFileResult read = readNamesFile(dir.write("all.txt", all));
  ASSERT_TRUE(read.ok);
  ASSERT_TRUE(writeNamesFile(dir.file("back.txt"), read.text).ok);
  EXPECT_EQ(fileBytes(dir.file("back.txt")), all);
}

TEST(NamesFile, Utf8FileReadsAsWindows1252) {
  // "é" in UTF-8 is C3 A9: two characters, "Ã" and "©".
  EXPECT_EQ(decodeWindows1252("\xC3\xA9"), "\xC3\x83\xC2\xA9");
}

TEST(NamesFile, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(encodeWindows1252("c3 \xE2\x99\xAA d3"), "c3 ? d3");     // a music note
  EXPECT_EQ(encodeWindows1252("\xE6\x97\xA5\xE6\x9C\xAC"), "??");    // two CJK characters
  EXPECT_EQ(encodeWindows1252("\xF0\x9F\x8E\xB9"), "?");             // outside the BMP
  EXPECT_EQ(encodeWindows1252("\xC2\x80"), "?");                     // U+0080 is no 1252 character
  EXPECT_EQ(encodeWindows1252("\xE2\x82\xAC\xC5\x93"), "\x80\x9C");  // euro, oe
  // Malformed UTF-8: one "?" per byte that does not belong to a character.
  EXPECT_EQ(encodeWindows1252("a\xFF"
                              "b"),
            "a?b");
  EXPECT_EQ(encodeWindows1252("\xC3"), "?");            // cut off
  EXPECT_EQ(encodeWindows1252("\xC0\xA9"), "??");       // overlong
  EXPECT_EQ(encodeWindows1252("\xED\xA0\x80"), "???");  // a surrogate
}

// The naming window shows a character as "?" where the code page holds none:
// it must agree with the writer on every code point.
TEST(NamesFile, TheCodePageHoldsWhatTheWriterWritesAsItself) {
  int held = 0;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;  // no character of its own
    const std::string written = encodeWindows1252(EncodeUtf8(std::u32string(1, c)));
    ASSERT_EQ(written.size(), 1u) << std::hex << static_cast<uint32_t>(c);
    const bool asItself = written != "?" || c == U'?';
    ASSERT_EQ(inWindows1252(c), asItself) << std::hex << static_cast<uint32_t>(c);
    if (asItself) {
      ++held;
      EXPECT_EQ(decodeWindows1252(written), EncodeUtf8(std::u32string(1, c))) << std::hex << static_cast<uint32_t>(c);
    }
  }
  EXPECT_EQ(held, 256);  // one character for each byte
}

TEST(NamesFile, SavingReplacesTheFileAndLeavesNothingElse) {
  test::TempDir dir;
  const std::string target = dir.write("Names.txt", Bytes(100, 'x'));
  ASSERT_TRUE(writeNamesFile(target, "c3").ok);
  EXPECT_EQ(str(fileBytes(target)), "c3");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1);  // no temporary file left behind
}

TEST(NamesFile, FailuresAreReported) {
  test::TempDir dir;
  const NamesFileResult missing = readNamesFile(dir.file("gone.txt"));
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.error.rfind("Sorry, could not read gone.txt: ", 0), 0u) << missing.error;
  EXPECT_TRUE(missing.text.empty());

  EXPECT_FALSE(readNamesFile(dir.path()).ok);  // a folder is no names file

  const NamesFileResult noFolder = writeNamesFile(dir.file("no such folder/Names.txt"), "c3");
  EXPECT_FALSE(noFolder.ok);
  EXPECT_EQ(noFolder.error.rfind("Sorry, could not write Names.txt: ", 0), 0u) << noFolder.error;
  EXPECT_FALSE(std::filesystem::exists(dir.file("no such folder")));
}

TEST(NamesFile, TheSessionFileIsNeverWrittenThroughAnyPath) {
  test::TempDir dir;
  const Bytes session(64, 7);
  const std::string sessionPath = dir.write("take.wav", session);
  std::filesystem::create_symlink(sessionPath, dir.file("link.txt"));
  std::filesystem::create_hard_link(sessionPath, dir.file("hard.txt"));
  for (const char* name : {"take.wav", "link.txt", "hard.txt"}) {
    const NamesFileResult r = writeNamesFile(dir.file(name), "c3 d3", sessionPath);
    EXPECT_FALSE(r.ok) << name;
    EXPECT_EQ(r.error, std::string("Sorry, ") + name + " would replace the session file. It was not written.");
  }
  EXPECT_EQ(fileBytes(sessionPath), session);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("link.txt")));
  EXPECT_TRUE(writeNamesFile(dir.file("Names.txt"), "c3 d3", sessionPath).ok);  // any other file is written
}

TEST(NamesFile, FilesOverOneMebibyteAreNotRead) {
  test::TempDir dir;
  const NamesFileResult atLimit = readNamesFile(dir.write("limit.txt", Bytes(size_t{1} << 20, 'a')));
  ASSERT_TRUE(atLimit.ok);
  EXPECT_EQ(atLimit.text.size(), size_t{1} << 20);
  const NamesFileResult over = readNamesFile(dir.write("over.txt", Bytes((size_t{1} << 20) + 1, 'a')));
  EXPECT_FALSE(over.ok);
  EXPECT_TRUE(over.text.empty());
  EXPECT_EQ(over.error, "Sorry, over.txt is larger than 1 MiB, the limit for a names file. It was not loaded.");
}

// A text is saved only when its file could be loaded again: what counts is
// the size of the file (Windows-1252, one byte a character), not of the text
// as typed. A refused save writes nothing, and a file that stood there stays.
TEST(NamesFile, ATextWhoseFileWouldPassOneMebibyteIsNotSaved) {
  const std::string euro = "\xE2\x82\xAC";  // three bytes as typed, one in the file
  std::string euros;
  for (int64_t i = 0; i < kNamesFileLimit; ++i) euros += euro;
  struct Case {
    const char* what;
    std::string text;
    bool saved;
  };
  const Case cases[] = {
      {"exactly 1 MiB", std::string(size_t{1} << 20, 'a'), true},
      {"1 MiB of euro signs, 3 MiB as typed", euros, true},
      {"one byte over", std::string((size_t{1} << 20) + 1, 'a'), false},
      {"one euro sign over", euros + euro, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const Bytes old = {'c', '3'};
    const std::string path = dir.write("Names.txt", old);
    const NamesFileResult r = writeNamesFile(path, c.text);
    EXPECT_EQ(r.ok, c.saved) << r.error;
    if (c.saved) {
      EXPECT_EQ(std::filesystem::file_size(path), size_t{1} << 20);
      const NamesFileResult back = readNamesFile(path);
      ASSERT_TRUE(back.ok) << back.error;
      EXPECT_TRUE(back.text == c.text);
    } else {
      EXPECT_EQ(r.error, "Sorry, Names.txt would be larger than 1 MiB, the limit for a names file. It was not saved.");
      EXPECT_EQ(fileBytes(path), old);
    }
    // Nothing else in the folder: no temporary file either.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  }
}

}  // namespace
}  // namespace km
