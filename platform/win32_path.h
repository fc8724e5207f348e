// The UTF-16 form of an engine path that the W functions are given, long paths included.
#pragma once

#include <cstddef>

#include "wide_path.h"

struct WidePath {
    wchar_t text[kWidePathCapacity];
    std::size_t length = 0;
};

// Converts a UTF-8 path to the form the W functions take: relative paths made full (a relative
// path is limited by the length of the current folder and itself together), and \\?\ put in
// front of a path of kLongPathFrom units or more. False for a path that is not UTF-8 or too long.
bool ToWidePath(const char* path, WidePath* out);
