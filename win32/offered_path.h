// The path that a drop on a path field or the clipboard offers: the files Explorer drags and
// copies, or a line of text.
#pragma once

#include <windows.h>
// After <windows.h>, which it needs.
#include <shellapi.h>

#include <string>

// The one file or folder of a drop or of copied files, in UTF-8; empty when there are more.
std::string DroppedPath(HDROP drop);
// The path the clipboard offers: one copied file or folder, or one line of text that is an
// absolute path (dialog::PathOfText); empty when it offers none.
std::string ClipboardPath(HWND owner);
