// The help box (template 131) and the About boxes (133 for the About button, 100 for the
// window menu's entry), each modal over the main dialog.
#pragma once

#include <windows.h>

inline constexpr int kAboutButtonBox = 133;
inline constexpr int kMenuAboutBox = 100;

void ShowHelpBox(HWND owner, HINSTANCE instance);
void ShowAboutBox(HWND owner, HINSTANCE instance, int templateNumber);
