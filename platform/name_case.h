// When two names are one name without regard to case or Unicode form, by the rule of the system
// the run is on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// True when the two names are equal without regard to case, as they are written. On POSIX,
// names are bytes and only A-Z is taken as a-z; every other byte must be identical. On
// Windows, as the file system compares names (CompareStringOrdinal ignoring case): "Файл.txt"
// is "ФАЙЛ.txt".
bool NamesMatchAsWritten(const char* a, const char* b);

// True when the two names match as written, or once both are put in Unicode's composed form
// (NFC): "café" written with é as one code point (as most systems write names) is then the
// same name as "café" written with e and a combining accent (as macOS writes them). A name
// that is not UTF-8 matches only as written.
bool NamesMatch(const char* a, const char* b);

// A hash of a name that two names that match share (FNV-1a over the case-folded name, put in
// one Unicode form where it is not ASCII). On Windows a name whose upper case the system's two
// tables disagree on may hash apart from its match: it is then missing and extra, never paired
// with another name.
std::uint32_t CaseFoldedHash(const char* name);

// `text` with its letters in the one case that matching names ignores, so that patterns and
// paths folded alike compare as bytes. On Windows every letter that has a case is written in
// its upper case (the invariant table, as the file system takes names: "Ü" for "ü"), and a
// text that is not UTF-8 is kept as it is. On POSIX, where names are bytes, the text as it is.
std::string CaseFoldedText(std::string_view text);

// `name` in Unicode's composed form (NFC); a name that is not UTF-8 (or, on Windows, too long
// to convert) as it is.
std::string ComposedName(const char* name);

}  // namespace platform
