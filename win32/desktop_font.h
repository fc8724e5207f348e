// The dialogs in the desktop's font: the system's message font, its face and its size, which
// follow the user's choice of text size, in place of the font their templates name.
#pragma once

#include <windows.h>

#include <vector>

// A copy of dialog template `number` of `instance` (an extended template with a font) with its
// font replaced by the message font, for CreateDialogIndirectParam and DialogBoxIndirectParam;
// empty when the template cannot be read, and then the template is used as it is.
std::vector<WORD> TemplateInDesktopFont(HINSTANCE instance, int number);
