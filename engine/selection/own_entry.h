// The run's own files in a tree it reads (a list, a ledger and its journal, the report's
// file): each is named by its entry in the tree, so that the run leaves it out.
#pragma once

// The entry of the file `path`, with `suffix` added to its name, relative to `tree`, into
// `entry` (which holds kPathCapacity bytes): `path` and `tree` are taken free of links, and the
// file with the suffix need not exist yet (a journal beside a ledger). Empty for "-", for a
// path or tree that cannot be resolved, and for a file outside the tree. Returns `entry`.
char* EntryInTree(const char* path, const char* tree, const char* suffix, char* entry);
