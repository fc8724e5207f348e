// One content's entries are grouped by key, and within a group by last name, so that many
// files of one content (empty files) pair in time linear in their number.
#include "content_pairs.h"

#include <cstring>
#include <deque>
#include <string_view>
#include <unordered_map>

#include "file_system.h"

namespace {

std::string_view LastName(const char* entry) {
    const char* slash = std::strrchr(entry, platform::kPathSeparator);
    return slash != nullptr ? slash + 1 : entry;
}

}  // namespace

std::vector<int> PairByContent(const std::vector<ContentEntry>& sources,
                               const std::vector<ContentEntry>& targets,
                               const std::function<bool(std::size_t, std::size_t)>& accept) {
    std::vector<int> pairedWith(targets.size(), -1);
    // The targets of each key in list order.
    std::unordered_map<std::string_view, std::vector<std::size_t>> byKey;
    for (std::size_t t = 0; t < targets.size(); ++t) byKey[targets[t].key].push_back(t);
    std::unordered_map<std::string_view, std::vector<std::size_t>> sourcesByKey;
    for (std::size_t s = 0; s < sources.size(); ++s) {
        if (byKey.count(sources[s].key) != 0) sourcesByKey[sources[s].key].push_back(s);
    }
    std::vector<bool> sourceTaken(sources.size(), false);
    auto pair = [&](std::size_t s, std::size_t t) {
        if (accept && !accept(s, t)) return false;
        sourceTaken[s] = true;
        pairedWith[t] = static_cast<int>(s);
        return true;
    };
    for (auto& [key, group] : sourcesByKey) {
        std::vector<std::size_t>& free = byKey[key];
        // First the entries that kept their last name, each taking the first such target.
        std::unordered_map<std::string_view, std::deque<std::size_t>> byName;
        for (const std::size_t t : free) byName[LastName(targets[t].entry)].push_back(t);
        for (const std::size_t s : group) {
            auto at = byName.find(LastName(sources[s].entry));
            if (at == byName.end()) continue;
            for (std::deque<std::size_t>& named = at->second; !named.empty();) {
                const std::size_t t = named.front();
                named.pop_front();
                if (pair(s, t)) break;
            }
        }
        // Then the rest in list order; a refused target stays free for the next source.
        std::size_t next = 0;  // every target before it is paired
        for (const std::size_t s : group) {
            if (sourceTaken[s]) continue;
            while (next < free.size() && pairedWith[free[next]] >= 0) ++next;
            for (std::size_t k = next; k < free.size(); ++k) {
                if (pairedWith[free[k]] < 0 && pair(s, free[k])) break;
            }
        }
    }
    return pairedWith;
}
