// How long the paths and lists of a run may be.
#pragma once

#include "file_system.h"

// A Base or Verify Path: as long as the platform lets a path be, and the terminator.
inline constexpr int kPathCapacity = platform::kMaxPathBytes + 1;
// The most entries a list can count: its count is a signed 32-bit counter.
inline constexpr int kMaxListEntries = 0x7FFFFFFF;
// Room for the path named by a PATH TOO LONG line: a folder path the platform can name, a
// separator and one name.
inline constexpr int kLongPathCapacity = platform::kMaxPathBytes + 1 + platform::kMaxNameBytes + 1;
