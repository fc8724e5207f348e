// Forming the UTF-16 paths that the Win32 W functions take from the engine's UTF-8 paths, and
// turning the names a folder search delivers back into UTF-8. Plain text work, no system calls,
// so that it is tested on every platform: Wine enforces no path length limit, so a fault here
// would only show on Windows itself.
#pragma once

#include <cstddef>

namespace platform {

// Room for a path in UTF-16 units: the longest path the engine forms (a root and an entry of
// kMaxPathBytes, and a name) in its long form, and the terminating NUL. A UTF-8 path never has
// more UTF-16 units than bytes.
inline constexpr std::size_t kWidePathCapacity = 8192;

// Paths of this many UTF-16 units or more exceed MAX_PATH (259 characters and a NUL) and need the
// \\?\ form, which the W functions take up to 32,767 units.
inline constexpr std::size_t kLongPathFrom = 260;

// Converts UTF-8 to UTF-16 with a NUL after it; `*length` gets the units written (the NUL not
// counted). A three-byte form of a lone surrogate (as Utf16ToUtf8 writes it) is accepted, so
// that every name Windows can hold comes back to the same units. False, with `out` empty, for
// bytes that are not UTF-8 or a text that does not fit `capacity` units.
bool Utf8ToUtf16(const char* text, char16_t* out, std::size_t capacity, std::size_t* length);

// Converts NUL-terminated UTF-16 to UTF-8 with a NUL after it. A lone surrogate (NTFS names may
// hold one) is written in its three-byte form rather than lost, so the name can be opened again.
// False, with `out` empty, when it does not fit `capacity` bytes.
bool Utf16ToUtf8(const char16_t* text, char* out, std::size_t capacity);

// What a path is anchored to, as the Win32 path rules read it ('/' counts as '\').
enum class PathAnchor {
    Relative,       // "data\a.txt": below the current folder
    DriveRelative,  // "C:data": below the current folder of drive C
    RootRelative,   // "\data": below the root of the current drive
    Drive,          // "C:\data"
    Unc,            // "\\server\share\data"
    Verbatim,       // "\\?\..." or "\\.\...": taken as it stands, never normalised
};
PathAnchor AnchorOf(const char16_t* path);

// True for the root of a share, "\\server\share", with or without its trailing separator.
// GetFileAttributesW needs the trailing separator there.
bool IsUncShareRoot(const char16_t* path);

// Writes the form of a full path (one GetFullPathNameW returned, so Drive or Unc, normalised)
// that the W functions accept at any length: the path itself when it is shorter than
// kLongPathFrom, otherwise \\?\C:\... or \\?\UNC\server\share\.... A Verbatim path is kept as it
// is, and so is any other path. False, with `out` empty, when the result does not fit `capacity`
// units.
bool FormLongPath(const char16_t* full, char16_t* out, std::size_t capacity);

}  // namespace platform
