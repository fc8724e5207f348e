// The list of relative paths, held against a plain vector of the same strings: entries of
// many lengths across the blocks whose starts are kept once, appended one by one or a list at
// a time, cut short, filtered in place and exchanged.
#include "path_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

// Entry i of a list of `count`: lengths from 0 to 300 bytes, so that the blocks of entries end
// at every kind of place.
std::string EntryText(int i) {
    return std::to_string(i) + std::string(i * 7919 % 301, 'a' + i % 26);
}

Strings Texts(int first, int count) {
    Strings texts;
    for (int i = first; i < first + count; ++i) texts.push_back(EntryText(i));
    return texts;
}

bool AppendAll(PathList& list, const Strings& texts) {
    for (const std::string& text : texts) {
        if (!list.Append(text.data(), text.size())) return false;
    }
    return true;
}

void ExpectHolds(const PathList& list, const Strings& texts) {
    ASSERT_EQ(list.Count(), static_cast<int>(texts.size()));
    for (int i = 0; i < list.Count(); ++i) {
        ASSERT_EQ(list.Length(i), texts[static_cast<std::size_t>(i)].size()) << i;
        ASSERT_EQ(std::string(list[i]), texts[static_cast<std::size_t>(i)]) << i;
    }
}

TEST(PathList, HoldsEntriesAcrossManyBlocks) {
    PathList list;
    const Strings texts = Texts(0, 20000);
    ASSERT_TRUE(AppendAll(list, texts));
    ExpectHolds(list, texts);
}

TEST(PathList, JoinsAPrefixAndANameIntoOneEntry) {
    PathList list;
    ASSERT_TRUE(list.Append("a/b", 3, '/', "c.txt", 5));
    ASSERT_TRUE(list.Append("top", 3));
    ExpectHolds(list, {"a/b/c.txt", "top"});
}

TEST(PathList, AppendsAnotherListAtAnyPlaceInABlock) {
    for (const int already : {0, 1, 4095, 4096, 5000}) {
        PathList list;
        PathList other;
        Strings texts = Texts(0, already);
        const Strings more = Texts(already, 9000);
        ASSERT_TRUE(AppendAll(list, texts));
        ASSERT_TRUE(AppendAll(other, more));
        ASSERT_TRUE(list.Append(other));
        texts.insert(texts.end(), more.begin(), more.end());
        ExpectHolds(list, texts);
    }
}

TEST(PathList, TruncatedAtAnyPlaceTakesNewEntriesAfterTheRest) {
    for (const int kept : {0, 1, 4095, 4096, 4097, 8191}) {
        PathList list;
        ASSERT_TRUE(AppendAll(list, Texts(0, 10000)));
        list.Truncate(kept);
        Strings texts = Texts(0, kept);
        const Strings more = Texts(20000, 5000);
        ASSERT_TRUE(AppendAll(list, more));
        texts.insert(texts.end(), more.begin(), more.end());
        ExpectHolds(list, texts);
    }
}

TEST(PathList, FilterKeepsTheChosenEntriesInOrder) {
    struct Case {
        const char* name;
        bool (*keep)(int);
    };
    const Case cases[] = {
        {"all", [](int) { return true; }},
        {"none", [](int) { return false; }},
        {"every third", [](int i) { return i % 3 == 0; }},
        {"all but the first", [](int i) { return i != 0; }},
        {"the second block's first and last", [](int i) { return i == 4096 || i == 8191; }},
        {"from the middle of a block on", [](int i) { return i >= 6000; }},
    };
    for (const Case& c : cases) {
        PathList list;
        const Strings all = Texts(0, 12000);
        ASSERT_TRUE(AppendAll(list, all));
        list.Filter(c.keep);
        Strings texts;
        for (int i = 0; i < static_cast<int>(all.size()); ++i) {
            if (c.keep(i)) texts.push_back(all[static_cast<std::size_t>(i)]);
        }
        SCOPED_TRACE(c.name);
        ExpectHolds(list, texts);
        // A filtered list goes on growing as any other.
        ASSERT_TRUE(list.Append("next", 4));
        texts.push_back("next");
        ExpectHolds(list, texts);
    }
}

TEST(PathList, SwapExchangesTheEntries) {
    PathList one;
    PathList two;
    ASSERT_TRUE(AppendAll(one, Texts(0, 5000)));
    ASSERT_TRUE(AppendAll(two, {"x", "y/z"}));
    one.Swap(two);
    ExpectHolds(one, {"x", "y/z"});
    ExpectHolds(two, Texts(0, 5000));
}

}  // namespace
