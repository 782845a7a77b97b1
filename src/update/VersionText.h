#pragma once
// The descrambled version text: entries that begin with "$APP$:" and the
// application's name, each holding fields "$VERMAC$", "$URLINFO$", "$INFOMAC$"
// and "$URLMAC$" written as marker, one separator character, value, "$".
// For example:
//   $APP$:Kerfmill
//   $VERMAC$:1.9.90$
//   $URLINFO$:/product/$
//   $URLMAC$:/downloads/update-1.9.90.zip$
//   $INFOMAC$:First line of the notes.#+#Second line of the notes.$
// One text may serve several applications; each reads only its own entries.
// Texts are UTF-8; markers, names and "#+#" are matched exactly.

#include <cstdint>
#include <string>
#include <string_view>

namespace km {

// The line end of composed texts.
inline constexpr std::string_view kLineEnd = "\n";

// The value of `marker`'s field in `entry`: the text after the marker's first
// occurrence and its separator character, up to the next "$"; empty when the
// marker or that "$" is missing. Carriage returns and line feeds are dropped
// (a value may be wrapped over several lines), each "#+#" becomes a line
// end, and white space at both ends is removed.
std::string strHoleWertAusString(std::string_view marker, std::string_view entry);

// What a version text offers an application running `runningVersion` (a
// version number, GetIntegerAppVersion).
struct VersionOffer {
  bool newer = false;         // an entry of this application has a higher number
  bool sawEntry = false;      // the text holds at least one entry of this application
  std::string newAppVersion;  // the newest entry's version; empty unless newer
  std::string releaseNotes;   // a block per newer entry, in text order; empty unless newer
  std::string downloadURL;    // the newest entry's "$URLMAC$"; empty unless newer
  // The newest entry's "$URLINFO$"; when that is empty, or nothing is newer,
  // the first non-empty one among this application's entries that are not
  // newer and come after it.
  std::string website;
};

// Reads the entries of `appName` in a descrambled `text`. Each newer entry
// adds to the notes its header (name, blank, version), a line of 62 hyphens,
// its notes ("Various minor fixes and improvements" when it has none) and an
// empty line, each line ended by kLineEnd. Of entries with the same highest
// number the first in the text is chosen.
VersionOffer ReadVersionText(std::string_view text, std::string_view appName, int64_t runningVersion);

}  // namespace km
