// The coverage report's text and JSON, from figures as the ledger gives them.
#include "coverage_report.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

constexpr std::int64_t kDay = 86400;
// A fixed time, so ages and dates come out the same on each run: it is 2027-01-15T08:00:00Z, and
// 40 days earlier is the 2026-12-06T08:00:00Z the JSON test expects.
constexpr std::int64_t kNow = 1'800'000'000;

// The file and byte shares differ on purpose (2 of 8 is 25.0%, 100 of 1000 is 10.0%), so a mix-up
// of the two would show. The copy stays unset, which the JSON gives as null.
ledger::TreeCoverage Archive() {
    ledger::TreeCoverage tree;
    tree.base = "/archive";
    tree.files = 8;
    tree.bytes = 1000;
    // Days, files, bytes. The windows are cumulative: the 2 files of the last week count again
    // among the 4 of the last 30 days.
    tree.within = {{{7, 2, 100}, {30, 4, 500}, {365, 8, 1000}}};
    tree.oldestProof = kNow - 40 * kDay;
    tree.neverProven = 0;
    tree.lastRun = kNow - kDay;
    return tree;
}

TEST(CoverageReport, TextGivesTheSharesOfFilesAndBytes) {
    ledger::TreeCoverage pair;
    pair.base = "/b";
    pair.copy = "/c\x1b";
    pair.within = {{{7, 0, 0}, {30, 0, 0}, {365, 0, 0}}};
    const std::string text = CoverageText({Archive(), pair}, kNow);
    EXPECT_NE(text.find("Tree /archive\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  files: 8 (1000 bytes), never proven: 0\n"), std::string::npos);
    EXPECT_NE(text.find("  proven within 7 days: 2 files (25.0%), 100 bytes (10.0%)\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  proven within 365 days: 8 files (100.0%), 1000 bytes (100.0%)\n"),
              std::string::npos);
    EXPECT_NE(text.find("(40 days ago)"), std::string::npos) << text;
    // A tree of no files is 0%, not a division by zero; a control byte is shown, not sent.
    EXPECT_NE(text.find("Trees /b and /c\\x1b\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  proven within 7 days: 0 files (0.0%), 0 bytes (0.0%)\n"),
              std::string::npos);
    // Only the pair can give this line, since its oldestProof is left unset while Archive() has
    // one.
    EXPECT_NE(text.find("  oldest proof: none\n"), std::string::npos);
}

TEST(CoverageReport, JsonIsOneObject) {
    ledger::TreeCoverage unnamed = Archive();
    // A lone 0xFF byte is not valid UTF-8, which the parser below rejects, so the writer has to
    // replace or escape it.
    unnamed.base = "/bad\xff name";
    unnamed.oldestProof = 0;
    const std::string text = CoverageJson({Archive(), unnamed}, "proofs.db");
    ASSERT_EQ(text.back(), '\n');
    // The first newline is also the last character, so the whole object stands on one line.
    EXPECT_EQ(text.find('\n'), text.size() - 1);
    const auto object = nlohmann::json::parse(text);
    EXPECT_EQ(object["type"], "coverage");
    EXPECT_EQ(object["ledger"], "proofs.db");
    ASSERT_EQ(object["trees"].size(), 2u);
    const auto& tree = object["trees"][0];
    EXPECT_EQ(tree["base"], "/archive");
    EXPECT_TRUE(tree["copy"].is_null());
    EXPECT_EQ(tree["files"], 8);
    EXPECT_EQ(tree["bytes"], 1000);
    EXPECT_EQ(tree["proven_within"][1],
              (nlohmann::json{{"days", 30}, {"files", 4}, {"bytes", 500}}));
    EXPECT_EQ(tree["oldest_proof"], "2026-12-06T08:00:00Z");
    EXPECT_EQ(tree["never_proven"], 0);
    // A proof time of 0 means none and must not turn into a date in 1970.
    EXPECT_TRUE(object["trees"][1]["oldest_proof"].is_null());
}

}  // namespace
