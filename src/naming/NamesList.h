#pragma once
// The names list: blank-separated words, word n naming region n. Words are
// split at single blanks, so two blanks in a row hold an empty word.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace km {

// The text without the blanks, tabs and line ends at its start and end.
std::string_view trimWhite(std::string_view text);

// Number of words; 0 for an empty list.
int64_t namesWordCount(std::string_view names);
// Word k (counted from 1); empty when the list has no such word.
std::string_view namesWord(std::string_view names, int64_t k);
// Every word in order; none for an empty list.
std::vector<std::string_view> namesWords(std::string_view names);

}  // namespace km

namespace km {

// The names list as the program holds it: the text of the naming window's
// text area, its word count, and whether the words name the regions now
// (every region has its word). The flag is what the main window shows as the
// bold "Sample CD" button and what the drawing and the file names follow.
struct NamesList {
  std::string SampleCDNames;    // blank-separated words, word n names region n
  int64_t Regionwithnames = 0;  // its word count
  bool inUse = false;           // the words name the regions

  // The word of region n; empty when the list has none for it.
  std::string_view word(int64_t n) const { return namesWord(SampleCDNames, n); }
  // Stores the text area's text: trimmed, with its word count.
  void setText(std::string_view text) {
    SampleCDNames = std::string(trimWhite(text));
    Regionwithnames = namesWordCount(SampleCDNames);
  }
};

}  // namespace km
