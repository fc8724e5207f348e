// The main dialog "Qorin - Verify Data" from template 102: its controls and events mapped onto
// the dialog's logic.
#pragma once

#include <windows.h>

// Runs the dialog modally until it ends; the close steps and the end of the dialog are done.
void RunMainDialog(HINSTANCE instance);
