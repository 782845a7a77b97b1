/*
 * Builds the full path of a region's file from the session path, the region number and, while
 * names are in use, a word of the names list. regionFileName splits off the folder and reworks
 * only what follows the last slash, calling the other functions for the padded number, the cleaned
 * word and the suffix handling. Nothing is kept between calls, and the disk is not touched.
 */
#include "export/RegionFileName.h"

#include <cctype>
#include <cstdio>

#include "naming/NamesList.h"

namespace km {
namespace {

// The cast matters because bytes of UTF-8 text can be negative as char, and tolower is undefined
// for negative values other than EOF.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool endsWithNoCase(const std::string& s, const std::string& tail) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i)
    if (lower(s[s.size() - tail.size() + i]) != lower(tail[i])) return false;
  return true;
}

// Removes every occurrence of `what` (any letter case), scanning left to
// right once, as a replace-all does.
std::string removeAllNoCase(const std::string& s, const std::string& what) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    // `what` must not be empty: an empty one would match everywhere without moving `i`, and the
    // loop would not end.
    bool hit = i + what.size() <= s.size();
    for (size_t k = 0; hit && k < what.size(); ++k) hit = lower(s[i + k]) == lower(what[k]);
    if (hit) {
      i += what.size();
    } else {
      out.push_back(s[i++]);
    }
  }
  return out;
}

}  // namespace

std::string formatRegionNumber(int64_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%03lld", static_cast<long long>(n));
  return buf;
}

std::string regionWord(const std::string& SampleCDNames, int64_t n) { return std::string(namesWord(SampleCDNames, n)); }

std::string sanitizeRegionWord(const std::string& word) {
  std::string out;
  out.reserve(word.size());
  for (size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 32 || u == 127) {
      out.push_back('_');
    } else if (u == 0xC2 && i + 1 < word.size() && (static_cast<unsigned char>(word[i + 1]) & 0xE0) == 0x80) {
      out.push_back('_');  // U+0080 .. U+009F, the C1 control characters, two bytes in UTF-8
      // Skips the second byte, so the pair becomes one underscore rather than two.
      ++i;
    } else {
      out.push_back(c);
    }
  }
  if (!out.empty() && out[0] == '.') out[0] = '_';
  return out;
}

std::string regionFileName(const std::string& longfilename, int64_t n, bool namesInUse,
                           const std::string& SampleCDNames) {
  auto slash = longfilename.find_last_of('/');
  std::string folder = slash == std::string::npos ? std::string() : longfilename.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? longfilename : longfilename.substr(slash + 1);

  // "/a/Take.wav" with region 7 and the word "Kick" becomes "/a/Take_007_Kick.wav".
  if (endsWithNoCase(name, ".wav")) name.resize(name.size() - 4);
  name.append("_").append(formatRegionNumber(n));
  if (namesInUse && namesWordCount(trimWhite(SampleCDNames)) >= 1)
    name.append("_").append(sanitizeRegionWord(regionWord(SampleCDNames, n)));
  name.append(".wav");
  // The longer suffix goes first: removing ".aif" from "Take.aiff_007.wav" first would leave
  // "Takef_007.wav".
  name = removeAllNoCase(name, ".aiff");
  name = removeAllNoCase(name, ".aif");
  return folder + name;
}

}  // namespace km
