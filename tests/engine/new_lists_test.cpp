// The names of a snapshot's new lists: the process id is read from exactly ".NAME.new-PID-N",
// and nothing else is taken for one.
#include "new_lists.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(NewLists, TheWriterIsReadFromTheExactNameAlone) {
    const std::string prefix = NewListPrefix("SHA256SUMS");
    EXPECT_EQ(prefix, ".SHA256SUMS.new-");
    struct Case {
        const char* name;
        unsigned long writer;
    };
    const Case cases[] = {
        {".SHA256SUMS.new-4192-0", 4192},
        {".SHA256SUMS.new-1-99", 1},
        {".SHA256SUMS.new-4192-", 0},
        {".SHA256SUMS.new-4192", 0},
        {".SHA256SUMS.new--0", 0},
        {".SHA256SUMS.new-4192-0.bak", 0},
        {".SHA256SUMS.new-41a2-0", 0},
        {".SHA256SUMS.new-1234567890-0", 0},  // beyond any process id
        {"SHA256SUMS.new-4192-0", 0},
        {".SHA256SUMS.old-4192-0", 0},
        {".SHA256SUMS", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NewListWriter(c.name, prefix.c_str()), c.writer) << c.name;
    }
    EXPECT_EQ(NewListWriter(".SHA256SUMS.new-4192-0", ""), 0u) << "no prefix takes nothing";
    EXPECT_EQ(NewListWriter("meta/.SUMS.new-7-0", "meta/.SUMS.new-"), 7u);
}

}  // namespace
