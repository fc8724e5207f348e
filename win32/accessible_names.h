// The main dialog's controls named for a screen reader as the Qt dialog names them
// (dialog::AccessibleNameOf). The template already puts each label just before the control it
// names, which is how Windows names an unnamed control; the annotation gives every control,
// the two SELECT buttons too, the very same name.
#pragma once

#include <windows.h>

// Annotates every named control of `dialog`; where the system keeps no annotations the
// controls keep the names Windows gives them.
void NameControls(HWND dialog);

// Annotates `control` with `name`, for a control whose caption or label does not say it.
void NameControl(HWND control, const wchar_t* name);
