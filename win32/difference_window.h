// qorin.exe's "Compare...": the 64 bytes around the first difference of a bad pair of files, in
// hex side by side, the bytes that differ marked by carets below them (no colour needed), over
// the results window until it is closed.
#pragma once

#include <windows.h>

#include "difference_view.h"

// The window's controls, for the tests' sake.
inline constexpr int kDifferenceMessage = 300;
inline constexpr int kDifferenceBaseName = 301;
inline constexpr int kDifferenceBaseBytes = 302;
inline constexpr int kDifferenceVerifyName = 303;
inline constexpr int kDifferenceVerifyBytes = 304;

// Reads both files again (read-only) and shows their region, modal over `owner`, until the
// user closes it.
void ShowDifferenceWindow(HWND owner, HINSTANCE instance, const dialog::BadPair& pair);
