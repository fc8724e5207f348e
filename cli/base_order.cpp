// Merging the copies' lines: a merge of several sequences that are each a part of one order
// (BASE's listing), taking at each step the first item that no copy holds back.
#include "base_order.h"

#include <unordered_map>

namespace {

// A run of consecutive lines of one key in one copy.
struct Item {
    std::string key;  // the key, then '\n' and how many items of that key came before
    int rank;
    std::size_t begin;
    std::size_t end;
};

struct Place {
    int copy;
    std::size_t item;
};

}  // namespace

std::vector<std::pair<int, std::size_t>> MergeInBaseOrder(
    const std::vector<std::vector<MergeLine>>& keys) {
    const int copies = static_cast<int>(keys.size());
    std::vector<std::vector<Item>> items(keys.size());
    std::unordered_map<std::string, std::vector<Place>> places;
    for (int c = 0; c < copies; ++c) {
        std::unordered_map<std::string, int> seen;
        const std::vector<MergeLine>& lines = keys[static_cast<std::size_t>(c)];
        for (std::size_t i = 0; i < lines.size();) {
            std::size_t end = i + 1;
            while (end < lines.size() && lines[end].key == lines[i].key) ++end;
            std::string key = lines[i].key + '\n' + std::to_string(seen[lines[i].key]++);
            places[key].push_back({c, items[static_cast<std::size_t>(c)].size()});
            items[static_cast<std::size_t>(c)].push_back({std::move(key), lines[i].rank, i, end});
            i = end;
        }
    }
    std::vector<std::size_t> head(keys.size(), 0);
    std::vector<std::pair<int, std::size_t>> merged;
    const auto take = [&](int c) {
        const Item& item = items[static_cast<std::size_t>(c)][head[static_cast<std::size_t>(c)]++];
        for (std::size_t line = item.begin; line < item.end; ++line) merged.emplace_back(c, line);
    };
    // The copy whose next item comes first among those `usable` allows: lowest rank, then copy.
    const auto firstOf = [&](auto usable) {
        int best = -1;
        for (int c = 0; c < copies; ++c) {
            const std::size_t at = head[static_cast<std::size_t>(c)];
            if (at == items[static_cast<std::size_t>(c)].size() || !usable(c, at)) continue;
            if (best < 0 ||
                items[static_cast<std::size_t>(c)][at].rank <
                    items[static_cast<std::size_t>(best)][head[static_cast<std::size_t>(best)]]
                        .rank) {
                best = c;
            }
        }
        return best;
    };
    // Free when every copy that holds the key has it next, or has passed it.
    const auto free = [&](int c, std::size_t at) {
        for (const Place& place : places[items[static_cast<std::size_t>(c)][at].key]) {
            if (head[static_cast<std::size_t>(place.copy)] < place.item) return false;
        }
        return true;
    };
    for (;;) {
        if (const int c = firstOf(free); c >= 0) {
            const std::size_t at = head[static_cast<std::size_t>(c)];
            for (const Place& place : places[items[static_cast<std::size_t>(c)][at].key]) {
                if (head[static_cast<std::size_t>(place.copy)] == place.item) take(place.copy);
            }
            continue;
        }
        // The copies disagree on the order: the first next item goes, alone.
        const int c = firstOf([](int, std::size_t) { return true; });
        if (c < 0) break;
        take(c);
    }
    return merged;
}
