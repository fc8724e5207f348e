// Hard-linked sets of the Base tree that a copy split: every pair of such a set is flagged,
// and none of a set kept whole or of a file whose other links lie outside the tree.
#include "linked_sets.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A pair of Base inode `base` and Verify inode `verify`, both on device 1.
LinkedPair Pair(std::uint64_t base, std::uint64_t verify, int pair) {
    return {1, base, 1, verify, pair};
}

}  // namespace

TEST(LinkedSets, FlagsEveryPairOfASplitSetAndNoOther) {
    struct Row {
        const char* name;
        std::vector<LinkedPair> linked;
        std::vector<unsigned char> expected;
    };
    const std::vector<Row> rows = {
        {"a set kept whole", {Pair(7, 70, 0), Pair(7, 70, 1)}, {0, 0}},
        {"a set of two held apart", {Pair(7, 70, 0), Pair(7, 71, 1)}, {4, 4}},
        {"three, two of them kept", {Pair(7, 70, 0), Pair(7, 70, 2), Pair(7, 71, 1)}, {4, 4, 4}},
        {"one set split among others kept",
         {Pair(9, 90, 3), Pair(7, 70, 0), Pair(9, 90, 1), Pair(7, 71, 2)},
         {4, 0, 4, 0}},
        {"links outside the tree", {Pair(7, 70, 0), Pair(8, 71, 1)}, {0, 0}},
        {"the same inode on another device", {{1, 7, 1, 70, 0}, {1, 7, 2, 70, 1}}, {4, 4}},
    };
    for (Row row : rows) {
        std::vector<unsigned char> flags(row.expected.size(), 0);
        FlagBrokenLinkSets(row.linked.data(), row.linked.size(), flags.data(), 4);
        EXPECT_EQ(flags, row.expected) << row.name;
    }
}
