// A snapshot's checksum list, written whole or not at all: its lines go to a new file beside
// the list, which takes the list's place only once the run has walked the whole tree. Until
// then the list keeps what it held, and a run that ends early removes its own file.
#pragma once

#include <cstdio>
#include <string>

struct ReplacementFile {
    std::FILE* stream = nullptr;
    std::string path;  // the new file, in the list's folder
};

// Creates the new file for `list` (a path that need not exist yet) in the folder of `list`,
// with a name no other file has; an existing list's permissions carry over. The new files
// that killed runs left beside `list` are removed first. False, with errno set, when it
// cannot be created.
bool CreateReplacement(const char* list, ReplacementFile& file);

// Where a write to `list`, a link that leads nowhere, lands as a shell's `>` would make it: the
// path that its links lead to in the end. False, with errno set, when they lead on and on (a
// loop). On Windows, the link itself.
bool DanglingLinkTarget(const char* list, std::string& target);

// Writes the new file out to the medium, closes it and renames it over `list`. False, with
// errno set and the new file removed, when any of it fails.
bool CommitReplacement(ReplacementFile& file, const char* list);

// Closes and removes the new file, leaving `list` as it was.
void DiscardReplacement(ReplacementFile& file);
