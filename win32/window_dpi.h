// The scale of a window and the desktop's font at it, for windows that lay out their own
// controls and follow each monitor's scale.
#pragma once

#include <windows.h>

// The window's DPI where the system tells it per window (Windows 10), else the system's.
UINT DpiOf(HWND window);
// The desktop's message font at `dpi`; with `fixedPitch` a fixed-pitch font of its height.
HFONT MessageFont(UINT dpi, bool fixedPitch = false);
