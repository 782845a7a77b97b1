#pragma once
// Note names and MIDI note numbers, both ways, and the conversion of a whole
// names list between the two forms.
//
// Numbers 0 to 127 have a name: a pitch class (c c# d d# e f f# g g# a a# b)
// followed by the octave number / 12 - 2, so 0 is "c-2", 60 is "c3" and 127
// is "g8". Names are read in either case, with their sharp or flat spelling
// ("db3" is "c#3"), and always written lower-case with sharps.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace km {

// The note number of a note name, or -1 when the text is no note name. The
// text is trimmed and lower-cased, then its first "_" and after that its
// first "." are removed; what remains must be one of the 128 sharp names or
// one of the flat names db, eb, gb, ab, bb of the same range exactly.
int64_t NoteName2NoteNr(std::string_view name);
// The lower-case sharp name of a note number from 0 to 127; empty otherwise.
std::string NoteNr2NoteName(int64_t number);

// "Convert Name to Nr": every word of the trimmed list becomes its note
// number with at least two digits ("c3 c#3 d3" -> "60 61 62"). All or
// nothing: a word whose number is below 2 (so every word that is no note
// name, and c-2, c#-2 and db-2) leaves the whole list unconverted (nullopt).
std::optional<std::string> convertNamesToNumbers(std::string_view text);
// "Convert Nr to Name": every word, read as a leading decimal number (a word
// without one counts as 0), becomes the name of its whole part
// ("60 61 62" -> "c3 c#3 d3"); a number above 127 becomes an empty word. A
// word whose value is not above 0 leaves the whole list unconverted.
std::optional<std::string> convertNumbersToNames(std::string_view text);

}  // namespace km
