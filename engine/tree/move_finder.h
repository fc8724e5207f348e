// Moves: the missing files of a run found again among its extra files, by their content.
#pragma once

#include <vector>

#include "run_request.h"
#include "run_storage.h"

// For each of the `extra` Verify files (indices into verifyFiles, in list order), the missing
// Base file (an index into baseFiles, from `missing`, in list order) whose content it holds,
// or -1, into `movedFrom`. Only regular files are candidates, and a candidate pair is read only
// when the sizes match: two trees are compared by size, then by SHA-256 and last byte for byte;
// against a checksum list (`baseListed`) an extra file's SHA-256 is checked against the
// digests listed for the missing entries. Several files of one content pair one to one: first
// those of the same last name, then the rest in list order. False when a stop request ended
// the search.
bool FindMoves(const RunRequest& request, RunStorage& storage, const std::vector<int>& missing,
               const std::vector<int>& extra, bool baseListed, std::vector<int>& movedFrom);
