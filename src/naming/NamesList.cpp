/*
 * Trims and splits text into views of the caller's characters, which must outlive them; counting,
 * picking and listing agree that a non-empty text has one word more than blanks.
 */
#include "naming/NamesList.h"

#include <algorithm>

namespace km {

namespace {
constexpr std::string_view kWhite = " \t\r\n";
}

std::string_view trimWhite(std::string_view text) {
  const size_t from = text.find_first_not_of(kWhite);
  if (from == std::string_view::npos) return {};
  // A first non-white character was found, so a last one exists too.
  return text.substr(from, text.find_last_not_of(kWhite) - from + 1);
}

int64_t namesWordCount(std::string_view names) {
  if (names.empty()) return 0;
  return static_cast<int64_t>(std::count(names.begin(), names.end(), ' ')) + 1;
}

std::string_view namesWord(std::string_view names, int64_t k) {
  if (k < 1 || names.empty()) return {};
  size_t from = 0;
  for (int64_t field = 1; field < k; ++field) {
    const size_t blank = names.find(' ', from);
    if (blank == std::string_view::npos) return {};
    from = blank + 1;
  }
  // For "a  b" and k = 2, from and blank are both 2, giving an empty word.
  const size_t blank = names.find(' ', from);
  return names.substr(from, blank == std::string_view::npos ? std::string_view::npos : blank - from);
}

std::vector<std::string_view> namesWords(std::string_view names) {
  std::vector<std::string_view> words;
  if (names.empty()) return words;
  size_t from = 0;
  for (;;) {
    const size_t blank = names.find(' ', from);
    if (blank == std::string_view::npos) {
      // After a trailing blank this adds an empty word, so "a " gives two, matching
      // namesWordCount.
      words.push_back(names.substr(from));
      return words;
    }
    words.push_back(names.substr(from, blank - from));
    from = blank + 1;
  }
}

}  // namespace km
