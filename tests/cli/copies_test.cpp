// Merging several copies' lines in BASE's order, and the groups and notes of the copies that
// agree on a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base_order.h"
#include "copy_quorum.h"

namespace {

// Each copy's lines as "KEY" or "KEY/RANK" (rank 2 when left out); the merge as "copy:line".
std::string Merged(const std::vector<std::vector<std::string>>& copies) {
    std::vector<std::vector<MergeLine>> lines;
    for (const auto& copy : copies) {
        lines.emplace_back();
        for (const std::string& line : copy) {
            const std::size_t slash = line.find('/');
            lines.back().push_back(
                {line.substr(0, slash),
                 slash == std::string::npos ? 2 : std::stoi(line.substr(slash + 1))});
        }
    }
    std::string text;
    for (const auto& [copy, line] : MergeInBaseOrder(lines)) {
        text += (text.empty() ? "" : " ") + std::to_string(copy) + ":" + std::to_string(line);
    }
    return text;
}

struct MergeCase {
    const char* name;
    std::vector<std::vector<std::string>> copies;
    const char* expected;
};

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, KeepsEachCopysOrderAndBaseOrder) {
    EXPECT_EQ(Merged(GetParam().copies), GetParam().expected);
}

const MergeCase kMergeCases[] = {
    {"OneCopyAsItCame", {{"=c", "=a", "=b"}}, "0:0 0:1 0:2"},
    // Base's order c, a, b is seen only across the copies: a comes after c though "a" < "c".
    {"BaseOrderAcrossCopies",
     {{"=c", "=b"}, {"=a", "=b"}, {"=c", "=a"}},
     "0:0 2:0 1:0 2:1 0:1 1:1"},
    // The lines of one entry in several copies come together, in copy order.
    {"OneEntryTogether", {{"=x", "=y"}, {"=y"}, {"=x"}}, "0:0 2:0 0:1 1:0"},
    // Consecutive lines of one entry are one item (a name note before its bad file).
    {"LinesOfOneEntryStayTogether", {{"=x", "=x", "=y"}, {"=x", "=y"}}, "0:0 0:1 1:0 0:2 1:1"},
    // Folder lines (rank 1) before file lines of another copy, extras (rank 3) last.
    {"RanksDecideTheRest", {{"=f/2", "+0:e/3"}, {"=d/1", "=g/2"}}, "1:0 0:0 1:1 0:1"},
    // Copies that disagree on the order never lose a line, nor their own order.
    {"DisagreeingOrderKeepsEveryLine", {{"+:a", "+:b"}, {"+:b", "+:a"}}, "0:0 0:1 1:0 1:1"},
    {"NoLines", {{}, {}}, ""},
};
INSTANTIATE_TEST_SUITE_P(Copies, MergeTest, ::testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return info.param.name; });

Sha256Digest DigestOf(unsigned char byte) {
    Sha256Digest digest{};
    digest.bytes[0] = byte;
    return digest;
}

struct QuorumCase {
    const char* name;
    std::vector<int> sides;  // each side's data by a number; 0 for none
    const char* expected;
};

class QuorumTest : public ::testing::TestWithParam<QuorumCase> {};

TEST_P(QuorumTest, NamesWhoAgreesWithWhom) {
    std::vector<std::optional<Sha256Digest>> sides;
    for (const int side : GetParam().sides) {
        sides.push_back(side == 0 ? std::nullopt
                                  : std::optional(DigestOf(static_cast<unsigned char>(side))));
    }
    const int copies = static_cast<int>(sides.size()) - 1;
    EXPECT_EQ(QuorumNote(AgreeingGroups(sides), copies, "base/f"), GetParam().expected);
}

const QuorumCase kQuorumCases[] = {
    {"AllAgree", {1, 1, 1}, ""},
    {"BaseRotted", {2, 1, 1, 1}, "NOTE: Base Path DIFFERS FROM EVERY COPY: base/f"},
    {"TwoAgainstOne",
     {1, 1, 2, 1},
     "NOTE: COPIES DISAGREE: Base Path WITH COPY 1, COPY 3; COPY 2 ALONE: base/f"},
    {"CopiesSplitApartFromBase",
     {1, 2, 3, 2},
     "NOTE: COPIES DISAGREE: Base Path ALONE; COPY 1 WITH COPY 3; COPY 2 ALONE: base/f"},
    // A copy that lacks the file is no vote: BASE alone against one copy is no rot proven.
    {"BaseAgainstTheOnlyCopyHoldingIt",
     {1, 2, 0},
     "NOTE: COPIES DISAGREE: Base Path ALONE; COPY 1 ALONE: base/f"},
    {"OneCopyHoldsNothingElseAgrees", {1, 0, 1}, ""},
    {"OneCopyOnly", {1, 2}, "NOTE: COPIES DISAGREE: Base Path ALONE; COPY 1 ALONE: base/f"},
};
INSTANTIATE_TEST_SUITE_P(Copies, QuorumTest, ::testing::ValuesIn(kQuorumCases),
                         [](const auto& info) { return info.param.name; });

}  // namespace
