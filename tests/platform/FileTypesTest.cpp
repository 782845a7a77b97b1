/*
 * Checks the four file type records and the registry that uses them for drop checks and dialog
 * filters. Callers pass type names joined by semicolons; the registry looks up the records, and
 * their extensions decide the result. The registry is one shared instance that lives on between
 * tests, while Initialize() runs before each of them, so repeated calls must not add records.
 */
#include <gtest/gtest.h>

#include "platform/FileTypeRegistry.h"
#include "session/FileTypes.h"

using km::FileTypeRegistry;
using km::FileTypes;

class FileTypesTest : public ::testing::Test {
 protected:
  void SetUp() override { FileTypes::Initialize(); }
  // Bound when the fixture is constructed, before SetUp() runs, so instance() has to work before
  // Initialize() has been called.
  FileTypeRegistry& reg = FileTypeRegistry::instance();
};

TEST_F(FileTypesTest, FourTypesInOrderAndAccessorsShareTheirRecords) {
  const auto& all = FileTypes::AllFileTypes();
  // ASSERT rather than EXPECT, since the lines below index up to 3 and would read past a shorter
  // list.
  ASSERT_EQ(all.size(), 4u);
  EXPECT_EQ(all[0], FileTypes::Textfile());
  EXPECT_EQ(all[1], FileTypes::wavefiles());
  EXPECT_EQ(all[2], FileTypes::SpecialFolder());
  EXPECT_EQ(all[3], FileTypes::AudioAiff());
  EXPECT_EQ(FileTypes::wavefiles(), FileTypes::wavefiles());
  FileTypes::Initialize();  // a second call registers nothing more
  ASSERT_EQ(reg.registrations().size(), 4u);
  const char* names[] = {"text", "wavefiles", "SpecialFolder", "audio/aiff"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(reg.registrations()[i]->name, names[i]);
}

TEST_F(FileTypesTest, RecordFields) {
  auto aiff = FileTypes::AudioAiff();
  EXPECT_EQ(aiff->extensions, ".aiff;.aif;.aifc;.cdda");
  EXPECT_EQ(aiff->macType, "AIFF");
  EXPECT_EQ(aiff->macCreator, "");
  EXPECT_EQ(aiff->uti, "");
  EXPECT_EQ(aiff->mimeType, "");
  EXPECT_TRUE(aiff->imported);
  auto folder = FileTypes::SpecialFolder();
  EXPECT_EQ(folder->extensions, "");
  EXPECT_EQ(folder->uti, "");
  // Registered without a dot, unlike the AIFF list above, so matching and filters must cope with
  // both spellings.
  EXPECT_EQ(FileTypes::Textfile()->extensions, "txt");
  EXPECT_EQ(FileTypes::Textfile()->macCreator, "R*ch");
  EXPECT_EQ(FileTypes::wavefiles()->uti, "com.microsoft.waveform-audio");
}

TEST_F(FileTypesTest, DropCheckByExtensionInAnyCase) {
  struct Case {
    const char* names;
    const char* file;
    bool accepted;
  };
  // Only the text after the last dot of the file name counts: "/a/wav" has no dot, the dot in
  // "/a.wav/take" belongs to the folder, and "/a/take." has an empty extension. An unknown or
  // empty type list accepts nothing.
  const Case cases[] = {
      {"wavefiles", "/a/take.wav", true},
      {"wavefiles", "/a/TAKE.WAV", true},
      {"wavefiles", "/a/take.Wav", true},
      {"wavefiles", "/a/take.aif", false},
      {"wavefiles;audio/aiff", "/a/take.aif", true},
      {"wavefiles;audio/aiff", "/a/take.AIFF", true},
      {"wavefiles;audio/aiff", "/a/take.aifc", true},
      {"wavefiles;audio/aiff", "/a/take.cdda", true},
      {"wavefiles;audio/aiff", "/a/take.mp3", false},
      {"wavefiles;audio/aiff", "/a/wav", false},
      {"wavefiles;audio/aiff", "/a.wav/take", false},
      {"wavefiles;audio/aiff", "/a/take.", false},
      {"nosuchtype", "/a/take.wav", false},
      {"", "/a/take.wav", false},
      {"text", "/a/Names.TXT", true},
  };
  for (const auto& c : cases) EXPECT_EQ(reg.accepts(c.names, c.file), c.accepted) << c.names << " " << c.file;
}

TEST_F(FileTypesTest, DialogFilters) {
  // Each letter becomes a pair of both cases, so a case-sensitive match still finds TAKE.WAV.
  EXPECT_EQ(reg.dialogFilter("wavefiles"), "wavefiles (*.[wW][aA][vV])");
  // With several types, a joint entry with all their extensions comes first, then one entry per
  // type, separated by ";;".
  EXPECT_EQ(reg.dialogFilter("wavefiles;audio/aiff"),
            "All supported files (*.[wW][aA][vV] *.[aA][iI][fF][fF] *.[aA][iI][fF] *.[aA][iI][fF][cC] "
            "*.[cC][dD][dD][aA]);;wavefiles (*.[wW][aA][vV]);;audio/aiff (*.[aA][iI][fF][fF] *.[aA][iI][fF] "
            "*.[aA][iI][fF][cC] *.[cC][dD][dD][aA])");
  // Readable patterns: the extensions as registered, lower-cased, without dots.
  using Patterns = km::FileTypeRegistry::Patterns;
  EXPECT_EQ(reg.dialogFilter("wavefiles", Patterns::Readable), "wavefiles (*.wav)");
  EXPECT_EQ(reg.dialogFilter("wavefiles;audio/aiff", Patterns::Readable),
            "All supported files (*.wav *.aiff *.aif *.aifc *.cdda);;wavefiles (*.wav);;"
            "audio/aiff (*.aiff *.aif *.aifc *.cdda)");
  // Unknown names, and a type without extensions, give no filter at all.
  EXPECT_EQ(reg.dialogFilter("txt"), "");
  EXPECT_EQ(reg.dialogFilter("SpecialFolder"), "");
  // The unknown name is skipped without losing its neighbours: three names give two records.
  EXPECT_EQ(reg.lookup("wavefiles;nosuch;audio/aiff").size(), 2u);
}
