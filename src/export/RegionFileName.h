#pragma once
// The file name of region n: the session path without a final ".wav", "_",
// the region number in at least three digits, "_" and the region's word while
// names are in use, then ".wav"; ".aiff" and ".aif" are removed. Only the last
// path component is ever changed, so region files always land in the
// session's folder.

#include <cstdint>
#include <string>

namespace km {

// n with at least three digits, zero-padded on the left: 1 -> "001", 1000 -> "1000".
std::string formatRegionNumber(int64_t n);

// Word n (counted from 1) of the names list split at single blanks; empty
// when the list has no such field.
std::string regionWord(const std::string& SampleCDNames, int64_t n);
// A word (UTF-8) made safe as part of a file name: every "/" and "\\", every
// character below code 32, code 127, the codes 128 to 159 (control
// characters) and a leading "." become "_".
std::string sanitizeRegionWord(const std::string& word);

// The full native path of region n's file.
std::string regionFileName(const std::string& longfilename, int64_t n, bool namesInUse,
                           const std::string& SampleCDNames);

}  // namespace km
