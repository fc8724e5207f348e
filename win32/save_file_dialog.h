// The system's Save As dialog over the main dialog.
#pragma once

#include <windows.h>

#include <string>

// Asks where to save a file, titled `title` and opened in the documents folder with
// `suggestedName` (UTF-8) filled in; false when the user cancels, otherwise the chosen path in
// UTF-8 in `destination`.
bool AskSaveFile(HWND owner, const char* title, const char* suggestedName,
                 std::string* destination);
