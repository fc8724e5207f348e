// Save Report of qorin.exe: the system's Save As dialog over the main dialog, then every line
// of the run into the chosen file; a message box says what kept it from being saved.
#pragma once

#include <windows.h>

void SaveReport(HWND owner);
