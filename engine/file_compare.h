// Deciding whether two files hold the same bytes, and the work bytes a comparison will read.
#pragma once

inline constexpr int kFullBlockBytes = 50000;
inline constexpr int kQuickCheckBytes = 10000;

// True when the two files hold the same bytes (in quick mode: the same first 10,000 bytes), or
// when a stop request ended a full comparison early; false when they differ, either cannot be
// opened or a read fails. Adds the bytes read from baseFile to bytesCompared.
// Special files (FIFOs, sockets, devices) are never opened: two of the same kind are equal,
// any other pair involving one is not.
bool CompareFiles(const char* baseFile, const char* verifyFile);

// The work bytes of one file: its size, capped at 10,000 in quick mode; 0.0 when not found.
double GetFileWork(const char* filePath);

// The work bytes of a file of the given size under the current quickCheck setting.
double WorkBytesOf(unsigned long long size);
