/*
 * Splits a descrambled version text at its entry marks and folds the entries of one application
 * into a single VersionOffer. ReadVersionText goes through the pieces in text order, pulls their
 * fields out with strHoleWertAusString and ranks them by GetIntegerAppVersion. The pieces are
 * views into the caller's text, which must stay alive during the call; the offer holds copies.
 */
#include "update/VersionText.h"

#include <vector>

#include "update/VersionNumber.h"

namespace km {

namespace {

constexpr std::string_view kEntryStart = "$APP$:";
constexpr std::string_view kWhiteSpace = " \t\n\r\v\f";

std::string_view trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

// The pieces between the occurrences of "$APP$:", the text before the first
// one included; none when the text holds no "$APP$:".
std::vector<std::string_view> pieces(std::string_view text) {
  std::vector<std::string_view> out;
  size_t at = text.find(kEntryStart);
  if (at == std::string_view::npos) return out;
  size_t start = 0;
  while (at != std::string_view::npos) {
    out.push_back(text.substr(start, at - start));
    start = at + kEntryStart.size();
    at = text.find(kEntryStart, start);
  }
  out.push_back(text.substr(start));
  return out;
}

}  // namespace

std::string strHoleWertAusString(std::string_view marker, std::string_view entry) {
  if (entry.find('$') == std::string_view::npos) return {};
  const size_t at = entry.find(marker);
  if (at == std::string_view::npos) return {};
  const size_t separator = at + marker.size();
  const size_t end = entry.find('$', separator);
  // In "$VERMAC$:1.9.90$" the separator is at 8 and the closing "$" at 15, so the value is the 6
  // characters from 9 on. A "$" in the separator's own place is turned away here, because the
  // length end - separator - 1 would wrap round to a huge number.
  if (end == std::string_view::npos || end == separator) return {};
  const std::string_view raw = entry.substr(separator + 1, end - separator - 1);

  std::string joined;
  joined.reserve(raw.size());
  // Line breaks go before "#+#" is looked for, so a "#+#" wrapped over two lines still counts and
  // the line ends made from it are kept.
  for (char c : raw)
    if (c != '\r' && c != '\n') joined += c;
  std::string value;
  value.reserve(joined.size());
  for (size_t i = 0; i < joined.size();) {
    if (joined.compare(i, 3, "#+#") == 0) {
      value += kLineEnd;
      i += 3;
    } else {
      value += joined[i++];
    }
  }
  return std::string(trimmed(value));
}

VersionOffer ReadVersionText(std::string_view text, std::string_view appName, int64_t runningVersion) {
  VersionOffer offer;
  int64_t chosenNumber = 0;
  for (const std::string_view piece : pieces(text)) {
    if (piece.substr(0, appName.size()) != appName) continue;
    offer.sawEntry = true;
    const std::string version = strHoleWertAusString("$VERMAC$", piece);
    const int64_t number = GetIntegerAppVersion(version);
    if (number > runningVersion) {
      const std::string website = strHoleWertAusString("$URLINFO$", piece);
      std::string notes = strHoleWertAusString("$INFOMAC$", piece);
      if (notes.empty()) notes = "Various minor fixes and improvements";
      offer.releaseNotes.append(appName).append(" ").append(version).append(kLineEnd);
      offer.releaseNotes.append(62, '-').append(kLineEnd);
      offer.releaseNotes.append(notes).append(kLineEnd);
      offer.releaseNotes.append(kLineEnd);
      if (chosenNumber < number) {
        chosenNumber = number;
        offer.newAppVersion = version;
        offer.downloadURL = strHoleWertAusString("$URLMAC$", piece);
        // Replaces the address even by an empty one, so that an older entry's address further up
        // does not stay with the newer version.
        offer.website = website;
      }
    } else if (offer.website.empty()) {
      offer.website = strHoleWertAusString("$URLINFO$", piece);
    }
  }
  offer.newer = !offer.newAppVersion.empty();
  if (!offer.newer) {
    offer.newAppVersion.clear();
    offer.releaseNotes.clear();
    offer.downloadURL.clear();
  }
  return offer;
}

}  // namespace km
