// The indexed match against a plain scan of the whole list, on generated lists.
#include "name_index.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "verify_state.h"

namespace {

TEST(NamesMatch, FoldsAToZOnly) {
    EXPECT_TRUE(NamesMatch("Docs/A.TXT", "docs/a.txt"));
    EXPECT_TRUE(NamesMatch("", ""));
    EXPECT_FALSE(NamesMatch("a", "ab"));
    EXPECT_FALSE(NamesMatch("ab", "a"));
    EXPECT_FALSE(
        NamesMatch("[", "{"));  // 0x5B and 0x7B differ by the case bit, but are not letters
    EXPECT_FALSE(NamesMatch("\xc3\xa9", "\xc3\x89"));
    EXPECT_FALSE(NamesMatch("", "a"));
}

// Every match of `name` in the list, in the order a scan from first to last visits them.
std::vector<int> ScanMatches(const std::vector<std::string>& list, const std::string& name) {
    std::vector<int> found;
    for (int i = 0; i < static_cast<int>(list.size()); ++i) {
        if (NamesMatch(list[static_cast<std::size_t>(i)].c_str(), name.c_str())) found.push_back(i);
    }
    return found;
}

std::string RandomName(std::mt19937& rng) {
    static const char kLetters[] = "aAbBcC/._[{";
    std::string name(1 + rng() % 4, ' ');
    for (char& c : name) c = kLetters[rng() % (sizeof kLetters - 1)];
    return name;
}

TEST(NameIndex, VisitsExactlyWhatAScanOfTheWholeListVisits) {
    static char entries[NameIndex::kMaxEntries][kEntryCapacity];
    static NameIndex index;  // large: kept off the stack
    std::mt19937 rng(20261222);
    for (int round = 0; round < 20; ++round) {
        const int count = static_cast<int>(rng() % 3000);
        std::vector<std::string> list;
        for (int i = 0; i < count; ++i) {
            list.push_back(RandomName(rng));  // few letters: many case variants and duplicates
            std::strcpy(entries[i], list.back().c_str());
        }
        index.Build(entries[0], kEntryCapacity, count);
        // Consume some entries after the index was built, as file matching does.
        for (int i = 0; i < count; i += 1 + static_cast<int>(rng() % 7)) {
            entries[i][0] = '\0';
            list[static_cast<std::size_t>(i)].clear();
        }
        for (int probe = 0; probe < 200; ++probe) {
            const std::string name = RandomName(rng);
            std::vector<int> visited;
            index.ForEachMatch(name.c_str(), [&](int i) {
                visited.push_back(i);
                return true;
            });
            ASSERT_EQ(visited, ScanMatches(list, name)) << name;
        }
    }
}

TEST(NameIndex, AVisitThatReturnsFalseStopsTheWalk) {
    static char entries[3][kEntryCapacity] = {"a", "A", "a"};
    static NameIndex index;
    index.Build(entries[0], kEntryCapacity, 3);
    int visits = 0;
    EXPECT_FALSE(index.ForEachMatch("a", [&](int) { return ++visits < 2; }));
    EXPECT_EQ(visits, 2);
}

TEST(NameIndex, PairsExactNamesFirstThenTheFirstCaseBlindMatchLeft) {
    static char entries[4][kEntryCapacity] = {"AB", "ab", "x", "Ab"};
    static NameIndex index;
    index.Build(entries[0], kEntryCapacity, 4);
    // "Ab" and "ab" find their exact twins although "AB" comes first; "aB" then takes the
    // first entry left, and "AB!" matches nothing.
    static char names[4][kEntryCapacity] = {"aB", "Ab", "ab", "AB!"};
    int partner[4];
    unsigned char taken[4] = {};
    index.Pair(names[0], kEntryCapacity, 4, partner, taken);
    EXPECT_EQ(std::vector<int>(partner, partner + 4), (std::vector<int>{0, 3, 1, -1}));
    EXPECT_EQ(std::vector<int>(taken, taken + 4), (std::vector<int>{1, 1, 0, 1}));
}

}  // namespace
