// The picker of the SELECT buttons: the system's Open dialog, extended by template 132, that
// picks a file, a folder or a disk.
#pragma once

#include <windows.h>

#include <string>

#include "path_rules.h"

// Opens the picker over `owner` for `target`, starting in the target's current path. True with
// the chosen path (UTF-8) in `*picked` when the user confirmed a choice that dialog::MayPick
// takes; a choice it refuses is told over the picker, which stays open.
bool PickPath(HWND owner, HINSTANCE instance, dialog::PathTarget target, std::string* picked);
