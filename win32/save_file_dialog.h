// The system's Save As dialog over the main dialog.
#pragma once

#include <windows.h>

#include <string>

// The file types of a report: text, or any file.
inline constexpr wchar_t kTextFileTypes[] = L"Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0";

// Asks where to save a file, titled `title` and opened in the documents folder with
// `suggestedName` (UTF-8) filled in, offering `fileTypes` (pairs of a description and a
// pattern, as the system's dialog takes them) and adding `extension` to a name without one;
// false when the user cancels, otherwise the chosen path in UTF-8 in `destination`.
bool AskSaveFile(HWND owner, const char* title, const char* suggestedName, std::string* destination,
                 const wchar_t* fileTypes = kTextFileTypes, const wchar_t* extension = L"txt");
