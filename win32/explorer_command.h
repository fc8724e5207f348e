// The command that shows an item selected in its folder in Explorer. Explorer reads its own
// command line by its own rules (a comma ends a switch's value, a quote opens or closes a
// quoted part), so the path goes in quoted and only as a full path that those rules cannot
// read otherwise: a text with a quote or a control character, a path that is not whole (a
// leading separator, a drive without a root) and a root itself are never passed on.
#pragma once

#include <string>

// The command line that starts `explorer` (its full path) to show `path` (UTF-8) selected:
// `"EXPLORER" /select,"PATH"`, with the path in the form Explorer takes ('/' as '\', without a
// \\?\ prefix). Empty when `path` cannot be given safely.
std::wstring ExplorerSelectCommand(const std::wstring& explorer, const std::string& path);
