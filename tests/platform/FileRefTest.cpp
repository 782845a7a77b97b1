/*
 * Tries FileRef and BinaryReader on real files, folders and named pipes, and checks path splitting
 * on plain strings. Each test that touches the disk builds its own TempDir, so none relies on what
 * another left behind. The reader test opens a file and copies ranges of it into a ByteBuffer,
 * which ties file offsets, buffer offsets and short reads together.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/TempDir.h"
#include "platform/BinaryFile.h"
#include "platform/FileRef.h"

using km::FileRef;

TEST(FileRef, KindsOfPlaces) {
  km::test::TempDir dir;
  std::string file = dir.write("take.wav", {1, 2, 3, 4, 5});
  std::string fifo = dir.file("pipe.wav");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  struct Case {
    std::string path;
    bool exists, regular, folder, readable;
    int64_t length;
  };
  // Only the regular file reports a length; a folder and a pipe exist but count as 0. The empty
  // path behaves like a missing one.
  const Case cases[] = {
      {file, true, true, false, true, 5},
      {dir.path(), true, false, true, true, 0},
      {dir.file("missing.wav"), false, false, false, false, 0},
      {fifo, true, false, false, true, 0},
      {"", false, false, false, false, 0},
  };
  for (const auto& c : cases) {
    FileRef f(c.path);
    EXPECT_EQ(f.exists(), c.exists) << c.path;
    EXPECT_EQ(f.isRegularFile(), c.regular) << c.path;
    EXPECT_EQ(f.isFolder(), c.folder) << c.path;
    EXPECT_EQ(f.isReadable(), c.readable) << c.path;
    EXPECT_EQ(f.length(), c.length) << c.path;
  }
}

TEST(FileRef, NameAndParent) {
  struct Case {
    const char* path;
    const char* name;
    const char* parent;
  };
  // A trailing slash is dropped before the split, a file in the root has the parent "/", and a
  // bare name has the parent ".".
  const Case cases[] = {
      {"/home/me/take 1.wav", "take 1.wav", "/home/me"},
      {"/take.wav", "take.wav", "/"},
      {"/home/me/folder/", "folder", "/home/me"},
      {"take.wav", "take.wav", "."},
  };
  for (const auto& c : cases) {
    FileRef f(c.path);
    EXPECT_EQ(f.name(), c.name) << c.path;
    EXPECT_EQ(f.parent().nativePath(), c.parent) << c.path;
  }
  EXPECT_EQ(FileRef("/a").child("b.wav").nativePath(), "/a/b.wav");
}

TEST(FileRef, WritableFollowsPermissions) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anything";
  km::test::TempDir dir;
  std::string file = dir.write("ro.wav", {0});
  ::chmod(file.c_str(), 0444);
  EXPECT_FALSE(FileRef(file).isWritable());
  ::chmod(file.c_str(), 0644);
  // A new FileRef is made after each chmod, so the answer cannot come from a remembered one.
  EXPECT_TRUE(FileRef(file).isWritable());
}

TEST(BinaryReader, ReadsBlocksIntoBufferAtOffset) {
  km::test::TempDir dir;
  // The 7 extra bytes leave a short last piece for any power-of-two block size above 4.
  std::vector<uint8_t> bytes(3 * 1024 * 1024 + 7);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 31 + 7);
  std::string file = dir.write("data.bin", bytes);

  km::BinaryReader r;
  ASSERT_TRUE(r.open(file));
  EXPECT_EQ(r.length(), int64_t(bytes.size()));
  km::ByteBuffer b(int64_t(bytes.size()) + 10);
  EXPECT_EQ(r.readInto(0, b, 10, int64_t(bytes.size())), int64_t(bytes.size()));
  // The step is 3 short of 4096, so the samples drift through such blocks instead of hitting the
  // same place in each.
  for (size_t i = 0; i < bytes.size(); i += 4093) ASSERT_EQ(b.u8(int64_t(i) + 10), bytes[i]);
  // A read that runs over the end of the file is short; one past the buffer is refused.
  EXPECT_EQ(r.readInto(int64_t(bytes.size()) - 3, b, 0, 100), 3);
  // Offset 20 plus the full length passes the buffer's end by 10 bytes.
  EXPECT_THROW(r.readInto(0, b, 20, int64_t(bytes.size())), km::BufferRangeError);
}

TEST(BinaryReader, RefusesWhatIsNoRegularFile) {
  km::test::TempDir dir;
  std::string fifo = dir.file("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // One reader serves all three attempts, so a failed open must leave it closed and ready for the
  // next.
  km::BinaryReader r;
  EXPECT_FALSE(r.open(fifo));  // must not block waiting for a writer
  EXPECT_FALSE(r.open(dir.path()));
  EXPECT_FALSE(r.open(dir.file("missing")));
  EXPECT_FALSE(r.isOpen());
}
