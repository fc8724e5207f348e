// Pairing entries of one content one to one, as moved files pair: where several missing
// files hold what several extra files hold, those of the same last name pair first, then the
// rest in the order of their lists.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

// One entry: what its content is known by (its size and digest, as bytes), and its path
// relative to its root, names joined by the platform's separator.
struct ContentEntry {
    std::string key;
    const char* entry;
};

// For each of `targets`, the index of the one of `sources` with the same key it pairs with, or
// -1. `accept`, when given, is asked before a pair is made and may refuse it: then the two stay
// free for others.
std::vector<int> PairByContent(const std::vector<ContentEntry>& sources,
                               const std::vector<ContentEntry>& targets,
                               const std::function<bool(std::size_t, std::size_t)>& accept = {});
