#include "update/VersionNumber.h"

#include <limits>
#include <string>

namespace km {

namespace {

bool isDropped(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '#' || c == '!' || c == '\r' || c == '\n';
}

bool allDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The digits of a part's number without leading zeros ("" for 0); a part
// that is no run of digits reads as 0.
std::string_view significantDigits(std::string_view part) {
  if (!allDigits(part)) return {};
  const size_t first = part.find_first_not_of('0');
  return first == std::string_view::npos ? std::string_view() : part.substr(first);
}

// A run of digits without leading zeros as a number, saturated at INT64_MAX.
int64_t readSaturated(std::string_view digits) {
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (char c : digits) {
    const int d = c - '0';
    if (value > (kMax - d) / 10) return kMax;
    value = value * 10 + d;
  }
  return value;
}

}  // namespace

int64_t GetIntegerAppVersion(std::string_view version) {
  if (version.empty()) return 0;

  std::string cleaned;
  cleaned.reserve(version.size());
  for (char c : version) {
    if (isDropped(c)) continue;
    cleaned += (c == ' ' || c == ',') ? '.' : c;
  }

  if (cleaned.find('.') == std::string::npos) return readSaturated(significantDigits(cleaned));

  // The joined digits are built as text, so that no part and no length of
  // version can overflow on the way.
  std::string joined;
  std::string_view rest = cleaned;
  for (;;) {
    const size_t dot = rest.find('.');
    const std::string_view digits = significantDigits(rest.substr(0, dot));
    if (digits.size() < 3) joined.append(3 - digits.size(), '0');
    joined.append(digits);
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  const size_t first = joined.find_first_not_of('0');
  return first == std::string::npos ? 0 : readSaturated(std::string_view(joined).substr(first));
}

}  // namespace km
