// Joining paths and putting them into report lines.
#pragma once

#include <cstddef>
#include <string>

#include "file_system.h"

// Room for a report line: its prefix and the longest path a line names (a path the platform
// can name, a separator and one more name), with every byte shown as \xHH.
inline constexpr std::size_t kLineCapacity =
    4 * (platform::kMaxPathBytes + 1 + platform::kMaxNameBytes + 1) + 64;

// Writes root, the separator and rel into out. A root that already ends in the separator
// (the file-system root "/") gets no second one. False, with out empty, when it does not fit.
bool JoinPath(char* out, std::size_t capacity, const char* root, const char* rel);

// The length of root joined with a relative path of relLength bytes, as JoinPath makes it.
std::size_t JoinedLength(const char* root, std::size_t relLength);

// Root joined with rel as JoinPath joins them, however long; root itself when rel is null.
std::string JoinedPath(const char* root, const char* rel);

// Formats a report line whose one %s is `path`, shown so that it reads as the one name it is.
// Control bytes (0x00-0x1F, 0x7F) and every byte that is not part of well-formed UTF-8 are
// shown as \xHH; the Unicode line breaks and controls (U+0080-U+009F, U+2028, U+2029), the
// bidirectional controls and the zero-width characters as \uHHHH. A name holding a line feed,
// a line separator or a terminal escape can then neither forge a line nor drive a terminal,
// and one holding 0xFF, a right-to-left override or a zero-width space cannot pass for
// another. A backslash that is not the separator is shown as \x5c, so that every line maps
// back to exactly one name. out holds kLineCapacity.
void FormatPathLine(char* out, const char* format, const char* path);

// A name (a user's, a group's, an extended attribute's) as a report line shows it: escaped as
// FormatPathLine escapes a path, so that it too can neither forge a line nor pass for another.
std::string ShownName(const char* name);
