// Pairing entries of one content: one to one, by last name first, then in list order.
#include "content_pairs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_system.h"

namespace {

// Entries as "key:path", the path with '/' for the platform's separator.
struct Entries {
    std::vector<std::string> paths;
    std::vector<ContentEntry> entries;
    explicit Entries(const std::vector<std::string>& items) {
        paths.reserve(items.size());
        for (const std::string& item : items) {
            std::string path = item.substr(item.find(':') + 1);
            for (char& c : path) c = c == '/' ? platform::kPathSeparator : c;
            paths.push_back(path);
        }
        for (std::size_t i = 0; i < items.size(); ++i) {
            entries.push_back({items[i].substr(0, items[i].find(':')), paths[i].c_str()});
        }
    }
};

struct PairCase {
    const char* name;
    std::vector<std::string> sources;
    std::vector<std::string> targets;
    std::vector<int> expected;  // per target
};

class ContentPairsTest : public ::testing::TestWithParam<PairCase> {};

TEST_P(ContentPairsTest, PairsOneToOne) {
    const PairCase& c = GetParam();
    const Entries sources(c.sources);
    const Entries targets(c.targets);
    EXPECT_EQ(PairByContent(sources.entries, targets.entries), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContentPairsTest,
    ::testing::Values(PairCase{"OneMove", {"a:old/x"}, {"a:new/y"}, {0}},
                      PairCase{"OtherContentStays", {"a:x"}, {"b:y"}, {-1}},
                      // Crosswise: the names decide, not the order of the lists.
                      PairCase{"SameNamesFirst", {"a:x/f", "a:y/g"}, {"a:x/g", "a:y/f"}, {1, 0}},
                      // No names in common: in list order, one to one.
                      PairCase{
                          "ThenListOrder", {"a:m1", "a:m2"}, {"a:n2", "a:n1", "a:n3"}, {0, 1, -1}},
                      // A name that matches is taken by its own, and the rest go in order.
                      PairCase{"NamedThenOrdered", {"a:p", "a:q", "a:r"}, {"a:s", "a:d/q"}, {0, 1}},
                      PairCase{"MoreSourcesThanTargets", {"a:1", "a:2", "a:3"}, {"a:z/3"}, {2}},
                      PairCase{"KeysKeptApart", {"a:f", "b:f"}, {"b:d/f", "a:e/f"}, {1, 0}}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.name); });

TEST(ContentPairs, ARefusedPairLeavesBothFree) {
    const Entries sources({"a:x", "a:y"});
    const Entries targets({"a:d/x", "a:e/z"});
    // x and d/x share a key but are refused (their bytes differ after all): x takes the other.
    const std::vector<int> paired =
        PairByContent(sources.entries, targets.entries,
                      [](std::size_t s, std::size_t t) { return !(s == 0 && t == 0); });
    EXPECT_EQ(paired, (std::vector<int>{1, 0}));
}

TEST(ContentPairs, ManyEntriesOfOneContentPairInOrder) {
    std::vector<std::string> from, to;
    for (int i = 0; i < 20000; ++i) {
        from.push_back("empty:a/" + std::to_string(i));
        to.push_back("empty:b/" + std::to_string(i));
    }
    const Entries sources(from);
    const Entries targets(to);
    const std::vector<int> paired = PairByContent(sources.entries, targets.entries);
    for (int i = 0; i < 20000; ++i) ASSERT_EQ(paired[static_cast<std::size_t>(i)], i);
}

}  // namespace
