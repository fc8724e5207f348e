// The indexed match against a plain scan of the whole list, on generated lists.
#include "name_index.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "name_case.h"
#include "path_list.h"

namespace {

using platform::CaseFoldedHash;
using platform::NamesMatch;

// Linux folds A-Z alone, names being bytes; Windows pairs names as its file system does.
TEST(NamesMatch, FoldsCaseByTheSystemsRule) {
    const struct {
        const char* a;
        const char* b;
        bool onPosix;
        bool onWindows;
    } cases[] = {
        {"Docs/A.TXT", "docs/a.txt", true, true},
        {"", "", true, true},
        {"a", "ab", false, false},
        {"ab", "a", false, false},
        {"", "a", false, false},
        {"[", "{", false, false},  // 0x5B and 0x7B differ by the case bit, but are not letters
        {"\xc3\xa9t\xc3\xa9.txt", "\xc3\x89T\xc3\x89.TXT", false, true},  // été, ÉTÉ
        {"\xd0\xa4\xd0\xb0\xd0\xb9\xd0\xbb.txt", "\xd0\xa4\xd0\x90\xd0\x99\xd0\x9b.txt", false,
         true},  // Файл, ФАЙЛ
        {"stra\xc3\x9f"
         "e",
         "STRASSE", false, false},  // ß never becomes two letters
        {"\xc3\xa9", "e", false, false},
        // One name in two Unicode forms: composed (NFC) and decomposed (NFD, as macOS writes).
        {"caf\xc3\xa9", "cafe\xcc\x81", true, true},
        {"Caf\xc3\xa9/x", "cafe\xcc\x81/X", true, true},
        {"\xea\xb0\x80", "\xe1\x84\x80\xe1\x85\xa1", true, true},  // Hangul GA, and its jamo
        {"\xe2\x84\xaa", "K", true, true},                         // KELVIN SIGN is K
        // Two combining marks of different classes, in either order, are one name.
        {"a\xcc\xa3\xcc\x81", "a\xcc\x81\xcc\xa3", true, true},
        // Composed, an accented capital is still another letter than its small one on POSIX.
        {"\xc3\x81", "a\xcc\x81", false, true},
        {"e\xcc\x81", "e", false, false},
        {"e\xcc\x81\xff", "\xc3\xa9\xff", false, false},  // not UTF-8: only as written
    };
#ifdef _WIN32
    constexpr bool kWindows = true;
#else
    constexpr bool kWindows = false;
#endif
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " against " + c.b);
        const bool expected = kWindows ? c.onWindows : c.onPosix;
        EXPECT_EQ(NamesMatch(c.a, c.b), expected);
        EXPECT_EQ(NamesMatch(c.b, c.a), expected);
        if (expected) {
            EXPECT_EQ(CaseFoldedHash(c.a), CaseFoldedHash(c.b));
        }
    }
}

// Names in another form pair after the exact ones, and not at all when only exact names may.
TEST(NameIndex, PairsNamesInAnotherUnicodeFormUnlessOnlyExactNamesMay) {
    PathList list;
    for (const char* entry : {"cafe\xcc\x81", "caf\xc3\xa9", "r\xc3\xa9sum\xc3\xa9"}) {
        ASSERT_TRUE(list.Append(entry, std::strlen(entry)));
    }
    PathList names;
    for (const char* name :
         {"re\xcc\x81sume\xcc\x81", "caf\xc3\xa9", "cafe\xcc\x81", "caf\xc3\xa9"}) {
        ASSERT_TRUE(names.Append(name, std::strlen(name)));
    }
    NameIndex index;
    ASSERT_TRUE(index.Build(list));
    for (const bool exactOnly : {false, true}) {
        int partner[4];
        unsigned char taken[3] = {};
        index.Pair(names, partner, taken, exactOnly);
        // Each form takes its own copy first; the second composed name finds none left.
        EXPECT_EQ(partner[0], exactOnly ? -1 : 2) << exactOnly;
        EXPECT_EQ(partner[1], 1) << exactOnly;
        EXPECT_EQ(partner[2], 0) << exactOnly;
        EXPECT_EQ(partner[3], -1) << exactOnly;
    }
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
    std::mt19937 rng(20261222);
    for (int round = 0; round < 20; ++round) {
        // Up to 3,000 entries; one round well past the smallest table of buckets.
        const int count = round == 0 ? 60000 : static_cast<int>(rng() % 3000);
        std::vector<std::string> list;
        PathList entries;
        for (int i = 0; i < count; ++i) {
            list.push_back(RandomName(rng));  // few letters: many case variants and duplicates
            ASSERT_TRUE(entries.Append(list.back().c_str(), list.back().size()));
        }
        NameIndex index;
        ASSERT_TRUE(index.Build(entries));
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
    PathList entries;
    for (const char* name : {"a", "A", "a"}) entries.Append(name, 1);
    NameIndex index;
    ASSERT_TRUE(index.Build(entries));
    int visits = 0;
    EXPECT_FALSE(index.ForEachMatch("a", [&](int) { return ++visits < 2; }));
    EXPECT_EQ(visits, 2);
}

TEST(NameIndex, PairsExactNamesFirstThenTheFirstCaseBlindMatchLeft) {
    PathList entries;
    for (const char* entry : {"AB", "ab", "x", "Ab"}) entries.Append(entry, std::strlen(entry));
    NameIndex index;
    ASSERT_TRUE(index.Build(entries));
    // "Ab" and "ab" find their exact twins although "AB" comes first; "aB" then takes the
    // first entry left, and "AB!" matches nothing.
    PathList names;
    for (const char* name : {"aB", "Ab", "ab", "AB!"}) names.Append(name, std::strlen(name));
    int partner[4];
    unsigned char taken[4] = {};
    index.Pair(names, partner, taken);
    EXPECT_EQ(std::vector<int>(partner, partner + 4), (std::vector<int>{0, 3, 1, -1}));
    EXPECT_EQ(std::vector<int>(taken, taken + 4), (std::vector<int>{1, 1, 0, 1}));
}

// Pairing as its contract reads, one name after another: exact names first, then the first
// entry left that matches without regard to case.
std::vector<int> ModelPairs(const std::vector<std::string>& list,
                            const std::vector<std::string>& names) {
    auto folded = [](std::string name) {
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return name;
    };
    std::map<std::string, std::vector<int>> exactly, blindly;  // entries in list order
    for (std::size_t i = 0; i < list.size(); ++i) {
        exactly[list[i]].push_back(static_cast<int>(i));
        blindly[folded(list[i])].push_back(static_cast<int>(i));
    }
    std::vector<int> partner(names.size(), -1);
    std::vector<bool> taken(list.size(), false);
    for (const bool exact : {true, false}) {
        for (std::size_t n = 0; n < names.size(); ++n) {
            if (partner[n] >= 0) continue;
            for (const int i : exact ? exactly[names[n]] : blindly[folded(names[n])]) {
                if (taken[static_cast<std::size_t>(i)]) continue;
                taken[static_cast<std::size_t>(i)] = true;
                partner[n] = i;
                break;
            }
        }
    }
    return partner;
}

// Lists long enough to be looked up on many threads, with duplicates on both sides, so that an
// exact match found at once is often one that an earlier name takes first.
TEST(NameIndex, PairsOnManyThreadsAsOneNameAfterAnother) {
    std::mt19937 rng(20261225);
    auto randomList = [&](int count, std::vector<std::string>& names, PathList& entries) {
        for (int i = 0; i < count; ++i) {
            names.push_back(RandomName(rng) + RandomName(rng));
            ASSERT_TRUE(entries.Append(names.back().c_str(), names.back().size()));
        }
    };
    std::vector<std::string> list, names;
    PathList entries, nameEntries;
    randomList(30000, list, entries);
    randomList(30000, names, nameEntries);
    const std::vector<int> expected = ModelPairs(list, names);
    for (const int threads : {1, 16}) {
        NameIndex index;
        ASSERT_TRUE(index.Build(entries, threads));
        std::vector<int> partner(names.size());
        std::vector<unsigned char> taken(list.size(), 0);
        index.Pair(nameEntries, partner.data(), taken.data(), false, threads);
        EXPECT_EQ(partner, expected) << threads << " threads";
    }
}

}  // namespace
