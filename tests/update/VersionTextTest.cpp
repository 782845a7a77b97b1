// The field reader and the entries of a descrambled version text.

#include <gtest/gtest.h>

#include <string>

#include "update/VersionNumber.h"
#include "update/VersionText.h"

namespace km {
namespace {

struct FieldCase {
  const char* name;
  const char* marker;
  const char* entry;
  const char* value;
};

class FieldReaderTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldReaderTest, Value) {
  EXPECT_EQ(strHoleWertAusString(GetParam().marker, GetParam().entry), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FieldReaderTest,
    ::testing::Values(
        FieldCase{"plain", "$VERMAC$", "$VERMAC$:1.9.90$", "1.9.90"},
        FieldCase{"no_separator_value", "$VERMAC$", "$VERMAC$$", ""},
        FieldCase{"empty_value", "$VERMAC$", "$VERMAC$:$", ""},
        FieldCase{"one_character", "$VERMAC$", "$VERMAC$:1$", "1"},
        FieldCase{"separator_skipped_whatever_it_is", "$VERMAC$", "$VERMAC$1.9.90$", ".9.90"},
        FieldCase{"no_ending_dollar", "$URLMAC$", "$VERMAC$:1$\n$URLMAC$:/x.zip", ""},
        FieldCase{"missing_marker", "$URLMAC$", "$VERMAC$:1$", ""},
        FieldCase{"entry_without_dollar", "$VERMAC$", "Kerfmill 1.9.90", ""},
        FieldCase{"first_occurrence_counts", "$VERMAC$", "$VERMAC$:1$ $VERMAC$:2$", "1"},
        FieldCase{"ending_dollar_begins_next_marker", "$URLMAC$", "$VERMAC$:1.9.90$URLMAC$:/x.zip$", "/x.zip"},
        FieldCase{"value_ends_at_next_marker", "$VERMAC$", "$VERMAC$:1.9.90$URLMAC$:/x.zip$", "1.9.90"},
        FieldCase{"wrapped_lines_joined", "$INFOMAC$", "$INFOMAC$:First half, \r\nsecond\nhalf$",
                  "First half, secondhalf"},
        FieldCase{"line_break_token", "$INFOMAC$", "$INFOMAC$:One.#+#Two.#+##+#Four.$", "One.\nTwo.\n\nFour."},
        FieldCase{"trimmed", "$URLINFO$", "$URLINFO$: \t /product/  $", "/product/"},
        FieldCase{"line_break_at_the_ends_trimmed", "$INFOMAC$", "$INFOMAC$:#+#Notes#+#$", "Notes"},
        FieldCase{"fields_in_any_order", "$VERMAC$", "$INFOMAC$:n$\n$VERMAC$:2.0.0$", "2.0.0"}),
    [](const ::testing::TestParamInfo<FieldCase>& row) { return std::string(row.param.name); });

std::string hyphens() { return std::string(62, '-'); }

// The block that each newer entry adds to the notes.
std::string block(const std::string& version, const std::string& notes) {
  return "Kerfmill " + version + "\n" + hyphens() + "\n" + notes + "\n\n";
}

std::string entry(const std::string& app, const std::string& version, const std::string& site = {},
                  const std::string& download = {}, const std::string& notes = {}) {
  std::string e = "$APP$:" + app + "\n";
  if (!version.empty()) e += "$VERMAC$:" + version + "$\n";
  if (!site.empty()) e += "$URLINFO$:" + site + "$\n";
  if (!download.empty()) e += "$URLMAC$:" + download + "$\n";
  if (!notes.empty()) e += "$INFOMAC$:" + notes + "$\n";
  return e;
}

const int64_t kRunning = GetIntegerAppVersion("1.9.81");

TEST(VersionText, TheDocumentedExample) {
  const std::string text =
      "$APP$:Kerfmill\n$VERMAC$:1.9.90$\n$URLINFO$:/product/$\n$URLMAC$:/downloads/update-1.9.90.zip$\n"
      "$INFOMAC$:First line of the notes.#+#Second line of the notes.$\n";
  const VersionOffer offer = ReadVersionText(text, "Kerfmill", kRunning);
  EXPECT_TRUE(offer.newer);
  EXPECT_TRUE(offer.sawEntry);
  EXPECT_EQ(offer.newAppVersion, "1.9.90");
  EXPECT_EQ(offer.downloadURL, "/downloads/update-1.9.90.zip");
  EXPECT_EQ(offer.website, "/product/");
  EXPECT_EQ(offer.releaseNotes, block("1.9.90", "First line of the notes.\nSecond line of the notes."));
}

TEST(VersionText, WhichPiecesAreEntries) {
  // No "$APP$:" at all: no entry, even though the text begins with the name.
  EXPECT_FALSE(ReadVersionText("Kerfmill $VERMAC$:2.0.0$", "Kerfmill", kRunning).sawEntry);
  // Text before the first "$APP$:" counts when it begins with the name.
  VersionOffer before =
      ReadVersionText("Kerfmill $VERMAC$:1.9.95$\n" + entry("Tonarbor", "9.9.9"), "Kerfmill", kRunning);
  EXPECT_TRUE(before.newer);
  EXPECT_EQ(before.newAppVersion, "1.9.95");
  // A blank before the name hides the entry; a longer name that begins with
  // the name is an entry.
  EXPECT_FALSE(ReadVersionText("$APP$: Kerfmill\n$VERMAC$:2.0.0$", "Kerfmill", kRunning).sawEntry);
  EXPECT_EQ(ReadVersionText(entry("KerfmillPro", "1.9.99"), "Kerfmill", kRunning).newAppVersion, "1.9.99");
  // Another product's entry changes nothing, not even the web site.
  const VersionOffer other = ReadVersionText(entry("Tonarbor", "1.9.99", "/tonarbor/"), "Kerfmill", kRunning);
  EXPECT_FALSE(other.sawEntry);
  EXPECT_FALSE(other.newer);
  EXPECT_EQ(other.website, "");
}

TEST(VersionText, NothingNewer) {
  // Same version, an older one and one without a version: seen, not newer;
  // the web site is the first non-empty one.
  const std::string text = entry("Kerfmill", "1.9.81") + entry("Kerfmill", "", "/first-site/") +
                           entry("Kerfmill", "1.9.70", "/second-site/", "/old.zip", "old notes");
  const VersionOffer offer = ReadVersionText(text, "Kerfmill", kRunning);
  EXPECT_FALSE(offer.newer);
  EXPECT_TRUE(offer.sawEntry);
  EXPECT_EQ(offer.website, "/first-site/");
  EXPECT_EQ(offer.newAppVersion, "");
  EXPECT_EQ(offer.downloadURL, "");
  EXPECT_EQ(offer.releaseNotes, "");
}

TEST(VersionText, NewerEntriesInTextOrderTheHighestChosen) {
  const std::string falling = entry("Kerfmill", "1.9.95", "/site-95/", "/95.zip", "ninety-five") +
                              entry("Tonarbor", "3.0.0", "/t/", "/t.zip", "not ours") +
                              entry("Kerfmill", "1.9.90", "/site-90/", "/90.zip", "ninety");
  const VersionOffer f = ReadVersionText(falling, "Kerfmill", kRunning);
  EXPECT_EQ(f.newAppVersion, "1.9.95");
  EXPECT_EQ(f.downloadURL, "/95.zip");
  EXPECT_EQ(f.website, "/site-95/");
  EXPECT_EQ(f.releaseNotes, block("1.9.95", "ninety-five") + block("1.9.90", "ninety"));

  const std::string rising = entry("Kerfmill", "1.9.90", "/site-90/", "/90.zip", "ninety") +
                             entry("Kerfmill", "1.9.95", "/site-95/", "/95.zip", "ninety-five");
  const VersionOffer r = ReadVersionText(rising, "Kerfmill", kRunning);
  EXPECT_EQ(r.newAppVersion, "1.9.95");
  EXPECT_EQ(r.downloadURL, "/95.zip");
  EXPECT_EQ(r.releaseNotes, block("1.9.90", "ninety") + block("1.9.95", "ninety-five"));
}

TEST(VersionText, TiesRepeatsMissingNotesAndALaterSite) {
  // Two entries with the same number: both listed, the first chosen, also
  // with its empty web site, which a later entry that is not newer fills.
  const std::string text = entry("Kerfmill", "1.9.90", "", "/first.zip") +
                           entry("Kerfmill", "1.9.90", "/second-site/", "/second.zip", "  ") +
                           entry("Kerfmill", "1.9.90", "", "/first.zip") + entry("Kerfmill", "1.0", "/old-site/");
  const VersionOffer offer = ReadVersionText(text, "Kerfmill", kRunning);
  EXPECT_EQ(offer.downloadURL, "/first.zip");
  EXPECT_EQ(offer.website, "/old-site/");
  const std::string various = block("1.9.90", "Various minor fixes and improvements");
  EXPECT_EQ(offer.releaseNotes, various + various + various);
  // The header writes the name as the program knows it.
  EXPECT_EQ(ReadVersionText(entry("KerfmillX", "2.0.0"), "Kerfmill", kRunning).releaseNotes.substr(0, 15),
            "Kerfmill 2.0.0\n");
}

}  // namespace
}  // namespace km
