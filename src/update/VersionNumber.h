#pragma once
// Version numbers: a version text such as "1.9.81" turned into one integer
// that orders versions with the same number of parts. Each part between the
// dots is written with at least three digits and the parts are joined, so
// "1.9.81" gives 1009081. Texts with a different number of parts do not
// compare in version order ("1.9.81.0" is above "1.9.82"); that is how
// published version texts have always been compared, and stays so.

#include <cstdint>
#include <string_view>

namespace km {

// The version number of `version` (its caller trims it):
// - the empty text gives 0;
// - blanks and "," separate parts like "."; the letters A-Z and a-z, "#",
//   "!", carriage returns and line feeds are dropped; everything else stays;
// - without a "." the whole text is read as one number; otherwise each part
//   is read as a number and written with at least three digits (9 -> 009,
//   1000 -> 1000), and the joined digits are the number.
// A part (or the whole text) that is not a plain run of decimal digits,
// including an empty one, reads as 0. A joined number too large for 64 bits
// gives INT64_MAX, so it still counts above every number that fits.
int64_t GetIntegerAppVersion(std::string_view version);

}  // namespace km
