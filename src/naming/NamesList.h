#pragma once
// The names list: blank-separated words, word n naming region n. Words are
// split at single blanks, so two blanks in a row hold an empty word.

#include <cstdint>
#include <string_view>

namespace km {

// Number of words; 0 for an empty list.
int64_t namesWordCount(std::string_view names);
// Word k (counted from 1); empty when the list has no such word.
std::string_view namesWord(std::string_view names, int64_t k);

}  // namespace km
