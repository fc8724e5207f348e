// The help box (template 131) and the About boxes (133 for the About button, 100 for the
// window menu's entry), each modal over the main dialog.
#pragma once

#include "user_api.h"

inline constexpr int kAboutButtonBox = 133;
inline constexpr int kMenuAboutBox = 100;

void ShowHelpBox(win32::Handle owner, win32::Handle instance);
void ShowAboutBox(win32::Handle owner, win32::Handle instance, int templateNumber);
