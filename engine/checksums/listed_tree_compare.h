// Two trees compared by their snapshots (listed_tree.h), as a run of two folders compares the
// trees themselves: folders and files paired by path, files by their checksums, with what a
// run reports in the order it reports it.
#pragma once

#include <string>
#include <vector>

#include "listed_tree.h"

enum class ListedFindingKind {
    CannotListFolder,  // copy: a folder of the copy that could not be listed, with why
    MissingFolder,     // base
    ExtraFolder,       // copy
    NameDiffers,       // base and copy: a pair spelled differently (in case or Unicode form)
    BadFile,           // base and copy: the checksums differ
    UnreadableFile,    // base and copy: one of them could not be read; reason, baseFailed
    MissingFile,       // base
    ExtraFile,         // copy
    MovedFile,         // base and copy: the extra file just reported holds the missing one's data
};

struct ListedFinding {
    ListedFindingKind kind;
    const char* base = nullptr;  // the entry in the base tree, relative to its root
    const char* copy = nullptr;  // the entry in the copy
    const char* reason = nullptr;
    bool baseFailed = false;  // an unreadable pair: the base file is the one not read
};

struct ListedTreeComparison {
    std::vector<ListedFinding> findings;  // in the order a run of two folders reports them
    int baseFolders = 0, missingFolders = 0, extraFolders = 0, unreadableFolders = 0;
    int baseFiles = 0, missingFiles = 0, extraFiles = 0, badFiles = 0, unreadableFiles = 0;
    int movedFiles = 0;
    // The folder entries the findings name, kept while they are read.
    std::vector<std::string> baseFolderNames, copyFolderNames;
    ListedTree baseKept, copyKept;  // the trees without what lies in a folder not listed
};

// Compares `copy` with `base`. Entries pair by their exact paths, then, unless
// `caseSensitive`, without regard to case and Unicode form. With `allowMoves` the moved files count
// as moved, not as missing and extra. A folder that either tree could not list is left out of both
// with all below it. `result` is a new one; it holds pointers into `base` and `copy`.
void CompareListedTrees(const ListedTree& base, const ListedTree& copy, bool caseSensitive,
                        bool allowMoves, ListedTreeComparison& result);
