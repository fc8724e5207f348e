// Listing the subfolders or the files of one folder of a tree into the scratch lists, as
// entries relative to the tree's root.
#pragma once

// Results of a listing besides 0 (listed) and -1 (cannot be searched). Neither list is ever
// written beyond its capacity nor an entry beyond its width: the listing stops instead.
inline constexpr int kListTooMany = -2;  // more entries than the scratch list holds
inline constexpr int kListTooLong = -3;  // an entry over 255 characters; see tooLongPath

// Lists the subfolders of root (rel null) or of root/rel into scratchFolders. 0 when the
// folder was searched, -1 when root is empty or the search cannot be started, or one of the
// limit results above.
int ListSubfolders(const char* root, const char* rel);

// Lists the files of root (rel null) or of root/rel into scratchFiles and returns the sum of
// their work bytes; a folder that cannot be searched lists as empty. *result, when given,
// receives 0 or a limit result. Without `withWork` the sizes are not asked for (the Verify
// side's sums are never used) and the result is 0.0.
double ListFiles(const char* root, const char* rel, int* result = nullptr, bool withWork = true);
