// The lines of several copies' runs against one BASE, merged into one report in BASE's order.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// One line of a copy: its key, the entry of BASE the line is about, or for an item BASE lacks
// a key of that copy alone; and the part of the run it comes from, as a rank (folders before
// files, say), which decides between lines that nothing else orders.
struct MergeLine {
    std::string key;
    int rank;
};

// Each copy's lines in the order its run gave them. The runs list BASE alike,
// so the keys of its entries come in one order in every copy; consecutive lines of one key
// are one item. The answer is every line once, as (copy, line), each copy's in its own order,
// and the lines of one entry of BASE from all copies together, in copy order. Where the copies
// disagree on the order (never for BASE's entries), the next line of the lowest rank, then of
// the lowest copy, goes first.
std::vector<std::pair<int, std::size_t>> MergeInBaseOrder(
    const std::vector<std::vector<MergeLine>>& lines);
