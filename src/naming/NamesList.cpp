#include "naming/NamesList.h"

#include <algorithm>

namespace km {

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
  const size_t blank = names.find(' ', from);
  return names.substr(from, blank == std::string_view::npos ? std::string_view::npos : blank - from);
}

}  // namespace km
