// The help box (template 131) and the About box (133, of the About button and of the window
// menu's entry alike), each modal over the main dialog.
#pragma once

#include <windows.h>

void ShowHelpBox(HWND owner, HINSTANCE instance);
void ShowAboutBox(HWND owner, HINSTANCE instance);
