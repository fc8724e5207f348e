// The UTF-16 form of an engine path that the W functions are given, long paths included, and
// opening a path only to ask about it.
#pragma once

#include <windows.h>

#include <cstddef>

#include "wide_path.h"

namespace platform {

// Every other opener may read, write and delete what the program has open: it only reads.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

struct WidePath {
    wchar_t text[kWidePathCapacity];
    std::size_t length = 0;
};

// Converts a UTF-8 path to the form the W functions take: relative paths made full (a relative
// path is limited by the length of the current folder and itself together), and \\?\ put in
// front of a path of kLongPathFrom units or more. False for a path that is not UTF-8 or too long.
bool ToWidePath(const char* path, WidePath* out);

// Opens what `path` leads to for its attributes only (no right to its contents, shared with
// every other opener; folders too), with `extraFlags` besides: FILE_FLAG_OPEN_REPARSE_POINT
// opens a link itself. INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE OpenForAttributes(const wchar_t* path, DWORD extraFlags = 0);

}  // namespace platform
