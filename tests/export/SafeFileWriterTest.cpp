// The temporary-file-and-rename writer under the region files and the tools.

#include <gtest/gtest.h>

#include "ExportFixtures.h"
#include "common/TempDir.h"
#include "export/SafeFileWriter.h"

namespace km {
namespace {

using test::Bytes;

TEST(SafeFileWriter, TheTargetAppearsOnlyOnCommit) {
  test::TempDir dir;
  const std::string target = dir.file("out.wav");
  test::writeAll(target, Bytes(10, 1));
  {
    SafeFileWriter w(target);
    ASSERT_TRUE(w.begin());
    const Bytes payload(5000, 7);
    ASSERT_TRUE(w.append(payload.data(), 5000));
    EXPECT_EQ(test::readAll(target), Bytes(10, 1)) << "old contents until the commit";
    EXPECT_EQ(folderOf(w.tempPath()), dir.path());
    ASSERT_TRUE(w.commit());
  }
  EXPECT_EQ(test::readAll(target), Bytes(5000, 7));
  EXPECT_EQ(test::listFolder(dir.path()), std::vector<std::string>{"out.wav"});
}

TEST(SafeFileWriter, AnUncommittedWriterLeavesNothing) {
  test::TempDir dir;
  {
    SafeFileWriter w(dir.file("a.wav"));
    ASSERT_TRUE(w.begin());
    ASSERT_TRUE(w.append("abc", 3));
  }
  {
    SafeFileWriter w(dir.file("b.wav"));
    ASSERT_TRUE(w.begin());
    w.abort();
  }
  EXPECT_TRUE(test::listFolder(dir.path()).empty());
}

TEST(SafeFileWriter, FailuresRemoveTheTemporaryFile) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.file("folder.wav"));
  {
    // the target is a folder: the rename fails
    SafeFileWriter w(dir.file("folder.wav"));
    ASSERT_TRUE(w.begin());
    ASSERT_TRUE(w.append("abc", 3));
    EXPECT_FALSE(w.commit());
    EXPECT_NE(w.error(), 0);
  }
  EXPECT_EQ(test::listFolder(dir.path()), std::vector<std::string>{"folder.wav"});

  SafeFileWriter missing(dir.file("no such folder/x.wav"));
  EXPECT_FALSE(missing.begin());
  EXPECT_EQ(missing.error(), ENOENT);
  SafeFileWriter empty("");
  EXPECT_FALSE(empty.begin());
}

TEST(SafeFileWriter, TemporaryNamesStayShortForLongTargetNames) {
  test::TempDir dir;
  const std::string longName(250, 'n');
  SafeFileWriter w(dir.file(longName + ".wav"));  // 254 characters, just under the limit
  ASSERT_TRUE(w.begin());
  ASSERT_TRUE(w.append("x", 1));
  EXPECT_TRUE(w.commit());
  EXPECT_TRUE(std::filesystem::exists(dir.file(longName + ".wav")));
}

}  // namespace
}  // namespace km
