// The main dialog "Qorin - Verify Data" from template 102: its controls and events mapped onto
// the dialog's logic.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Runs the dialog until it ends, after taking `startPaths` (the command line's) as
// dialog::OfferStartPaths takes them; the close steps and the end of the dialog are done.
void RunMainDialog(HINSTANCE instance, std::vector<std::string> startPaths);
