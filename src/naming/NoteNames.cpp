#include "naming/NoteNames.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "naming/NamesList.h"

namespace km {

namespace {

constexpr const char* kPitchClasses[12] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};

// Semitone of a pitch letter with its optional "#" or "b"; -1 for a spelling
// the names do not use (cb, fb, e#, b# and anything else).
int semitone(char letter, char accidental) {
  static constexpr std::string_view kLetters = "cdefgab";
  static constexpr int kNatural[7] = {0, 2, 4, 5, 7, 9, 11};
  const size_t at = kLetters.find(letter);
  if (at == std::string_view::npos) return -1;
  const int natural = kNatural[at];
  if (accidental == 0) return natural;
  if (accidental == '#') return (letter == 'e' || letter == 'b') ? -1 : natural + 1;
  if (accidental == 'b') return (letter == 'c' || letter == 'f') ? -1 : natural - 1;
  return -1;
}

// The octave written as the names write it: "-2", "-1" or one digit 0 to 8,
// with no sign of its own otherwise and no leading zero; -3 for anything else.
int octave(std::string_view text) {
  if (text == "-2") return -2;
  if (text == "-1") return -1;
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '8') return text[0] - '0';
  return -3;
}

void eraseFirst(std::string& text, char c) {
  const size_t at = text.find(c);
  if (at != std::string::npos) text.erase(at, 1);
}

// The leading decimal number of a word, as a real number: an optional sign,
// digits with an optional fraction, an optional exponent; what follows is
// ignored. A word that does not start with a number reads as 0.
double leadingNumber(std::string_view word) {
  if (!word.empty() && word.front() == '+') word.remove_prefix(1);
  const size_t mantissa = !word.empty() && word.front() == '-' ? 1 : 0;
  const bool digitFirst =
      mantissa < word.size() &&
      ((word[mantissa] >= '0' && word[mantissa] <= '9') ||
       (word[mantissa] == '.' && mantissa + 1 < word.size() && word[mantissa + 1] >= '0' && word[mantissa + 1] <= '9'));
  if (!digitFirst) return 0;  // also keeps "inf" and "nan" out
  double value = 0;
  const auto result = std::from_chars(word.data(), word.data() + word.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) return word.front() == '-' ? -HUGE_VAL : HUGE_VAL;
  return result.ec == std::errc() ? value : 0;
}

}  // namespace

int64_t NoteName2NoteNr(std::string_view name) {
  std::string text(trimWhite(name));
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  eraseFirst(text, '_');
  eraseFirst(text, '.');
  if (text.size() < 2) return -1;
  const char accidental = (text[1] == '#' || text[1] == 'b') ? text[1] : 0;
  const int s = semitone(text[0], accidental);
  const int o = octave(std::string_view(text).substr(accidental ? 2 : 1));
  if (s < 0 || o < -2) return -1;
  const int64_t number = (o + 2) * 12 + s;
  return number <= 127 ? number : -1;  // octave 8 ends at g8 (and gb8)
}

std::string NoteNr2NoteName(int64_t number) {
  if (number < 0 || number > 127) return {};
  return kPitchClasses[number % 12] + std::to_string(number / 12 - 2);
}

namespace {

// Converts every word of the trimmed text with `convert` (nullopt stops the
// whole conversion) and joins the results with single blanks, trimmed.
template <typename Convert>
std::optional<std::string> convertWords(std::string_view text, Convert convert) {
  std::string result;
  for (std::string_view word : namesWords(trimWhite(text))) {
    std::optional<std::string> converted = convert(word);
    if (!converted) return std::nullopt;
    result.append(" ").append(*converted);
  }
  return std::string(trimWhite(result));
}

}  // namespace

std::optional<std::string> convertNamesToNumbers(std::string_view text) {
  return convertWords(text, [](std::string_view word) -> std::optional<std::string> {
    const int64_t number = NoteName2NoteNr(word);
    if (number < 2) return std::nullopt;
    std::string digits = std::to_string(number);
    if (digits.size() < 2) digits.insert(digits.begin(), '0');  // at least two digits
    return digits;
  });
}

std::optional<std::string> convertNumbersToNames(std::string_view text) {
  return convertWords(text, [](std::string_view word) -> std::optional<std::string> {
    const double value = leadingNumber(word);
    if (!(value > 0)) return std::nullopt;
    if (value >= 128) return std::string();
    return NoteNr2NoteName(static_cast<int64_t>(value));
  });
}

}  // namespace km
