// qorin.exe's results window, "Results - Qorin - Verify Data": every row of the dialog's runs
// in a virtual list view (the list asks for the rows it draws, so a million open and scroll at
// once), category buttons with their counts that filter it, a text filter on the path, sorting
// by a click on a column's header (or the list's menu, Shift+F10), and on the chosen rows: show
// the item in Explorer, copy its path or both paths, compare a bad pair's bytes, export the
// rows shown or every row. It follows a run while it goes on.
#pragma once

#include <windows.h>

#include <string>

#include "results_store.h"

// The controls of the window, for the keyboard's and the tests' sake.
inline constexpr int kResultsCategoryButton = 100;  // + the category's number
inline constexpr int kResultsFilterLabel = 110;
inline constexpr int kResultsFilterField = 111;
inline constexpr int kResultsList = 112;
inline constexpr int kResultsOpenButton = 120;
inline constexpr int kResultsCopyButton = 121;
inline constexpr int kResultsCopyBothButton = 122;
inline constexpr int kResultsExportButton = 123;
inline constexpr int kResultsCompareButton = 124;
inline constexpr int kResultsExportAllButton = 125;
inline constexpr int kResultsCloseButton = IDCANCEL;

// Shows the results window over `store`, made the first time, owned by `owner`; its handle.
HWND ShowResultsWindow(HWND owner, HINSTANCE instance, const results::ResultsStore& store);

// What the message loop gives the window first: Tab, Enter, Escape and Alt+letter among its
// controls. True when `message` was the window's and has been handled.
bool ResultsWindowMessage(MSG* message);

// The command line Open Folder runs for the focused row of `window` (Explorer with the item
// selected); empty when no row is chosen or its path cannot be given to Explorer safely.
std::wstring OpenFolderCommand(HWND window);

// What Export writes once its file is chosen: the rows shown (or with Export All every row,
// in the order the run found them) of `window` as an HTML report, JSON Lines or CSV, as
// results::ExportFormatOf reads the name of `file`. False when the file could not be written.
bool ExportResults(HWND window, const std::wstring& file, bool everyRow);

// Takes the rows that came since the last look and the counts, as the window's timer does.
void RefreshResultsWindow(HWND window);
