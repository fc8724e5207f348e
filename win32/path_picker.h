// The picker of the SELECT buttons: the system's Open dialog, extended by template 132, that
// picks a file, a folder or a disk.
#pragma once

#include <string>

#include "path_rules.h"
#include "user_api.h"

// Opens the picker over `owner` for `target`, starting in the target's current path. True with
// the chosen path (UTF-8) in `*picked` when the user confirmed a choice.
bool PickPath(win32::Handle owner, win32::Handle instance, dialog::PathTarget target,
              std::string* picked);
