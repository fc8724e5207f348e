// Which copies agree with whom on a file where BASE and its copies do not all hold the same
// data: the sides grouped by their data, and the note that says so.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sha256_digest.h"

// Side 0 is BASE, side i the copy i (1 to the number of copies); each side's digest of the
// file, or none where the side holds no data of it to compare (missing, unreadable). The
// sides that hold data, grouped by equal digests: each group in side order, the groups in
// the order of their first side.
std::vector<std::vector<int>> AgreeingGroups(const std::vector<std::optional<Sha256Digest>>& sides);

// The note on the groups of one file, its path shown as report lines show it; empty when the
// sides that hold data all agree. Where every copy holds the same data and BASE another,
// "NOTE: Base Path DIFFERS FROM EVERY COPY: PATH"; otherwise each group by its sides:
// "NOTE: COPIES DISAGREE: Base Path WITH COPY 2; COPY 1 ALONE: PATH".
std::string QuorumNote(const std::vector<std::vector<int>>& groups, int copies,
                       const std::string& shownPath);
