// What the results windows do with the chosen rows, the same in every front end: the text that
// Copy Path and Copy Both Paths put on the clipboard, the item that Open Folder shows, the rows
// that Compare can show.
#pragma once

#include <string>
#include <vector>

#include "results_store.h"

namespace results {

// The full path of the row's item: in the Base tree where it is there, else in the Verify
// tree; empty for a row that names none (a note about the whole run).
const std::string& ItemPath(const ResultRow& row);

// True for a row that "Compare..." can show: a bad file, with a path in each tree.
bool CanCompare(const ResultRow& row);

// One line a row (lines separated by `lineEnd`): the item's path, or with `both` its Base and
// Verify paths separated by a tab where it has both. Rows that name no item are left out.
std::string PathsText(const std::vector<ResultRow>& rows, bool both, const char* lineEnd);

}  // namespace results
