// Listing one folder of a tree: its subfolders into the tree's scratch list and, in the same
// pass, its files into the tree's file list, as entries relative to the tree's root.
#pragma once

#include "verify_state.h"

// Results of a listing besides 0 (listed) and -1 (cannot be searched). Nothing is ever cut:
// the listing stops instead.
inline constexpr int kListTooMany = -2;   // more entries than a 32-bit count holds
inline constexpr int kListTooLong = -3;   // an entry whose full path the platform cannot name
inline constexpr int kListNoMemory = -4;  // a list could not grow
inline constexpr int kListLoop = -5;      // the folder is one of its own ancestors: not listed

// Lists the subfolders of root (rel null) or of root/rel into `scratch`. 0 when the folder
// was searched, -1 when root is empty or the folder cannot be read to its end (nothing of it
// is then listed, and LastFileError() says why), kListTooLong with the path that did not fit
// in scratch.tooLongPath, kListTooMany or kListNoMemory.
// With `tree`, the folder is folder `walk` of that tree (-1 for the root): its identity is
// noted there, and when it equals the identity of one of its ancestors the folder is not read
// at all and kListLoop is returned.
// With `files`, the folder's files are appended to files->list in the same pass and their
// number and work bytes noted under slot walk + 1. A problem with the files does not end this
// listing: it is noted in `files`, and no later folder's files are collected, so that the run
// can report it where the files are taken over. The record's ownEntries, where set, are left out
// of the files.
int ListFolder(const char* root, const char* rel, FolderScratch& scratch, TreeFolders* tree,
               int walk, TreeFiles* files);

// Sums the work bytes of the files collected under slots 0 .. slotCount-1 into their
// slotWork, asking each file's size on `threads` threads at once (sizes are asked for only
// here, on the Base side, so that listing itself reads directory entries alone). False when
// memory ran out.
bool SumFileWork(const char* root, TreeFiles& files, int slotCount, int threads);
