// A scrub's verdicts against the ledger, run after run: the table of untouched, edited, rotted,
// grown, new, gone and accepted files, and a file written while it was read.
#include "scrub_book.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "temp_tree.h"

namespace {

using ledger::FileStamp;
using ledger::Ledger;
using ledger::RunMode;
using ledger::ScrubBook;
using ledger::ScrubVerdict;
using namespace std::chrono_literals;

constexpr std::int64_t kNow = 1'800'000'000;

ledger::Sha256 Digest(unsigned char first) {
    ledger::Sha256 digest{};
    digest[0] = first;
    return digest;
}

struct Seen {
    FileStamp stamp;
    unsigned char digest;
};

class ScrubBookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string error;
        ledger_ = Ledger::Open(tree_.Path("ledger"), Ledger::Access::Run, error, 100ms);
        ASSERT_TRUE(ledger_) << error;
    }

    // One scrub of the files `seen`; the verdict of each, and the gone files.
    std::map<std::string, ScrubVerdict> Scrub(const std::map<std::string, Seen>& seen,
                                              std::vector<std::string>& gone,
                                              std::vector<std::string> accepted = {}) {
        run_ += 100;
        EXPECT_TRUE(ledger_->BeginRun(RunMode::Scrub, "/tree", "", "--scrub", run_));
        ScrubBook book(*ledger_, std::move(accepted));
        std::map<std::string, ScrubVerdict> verdicts;
        for (const auto& [path, file] : seen) {
            verdicts[path] = book.Check(path, Digest(file.digest), file.stamp, file.stamp);
        }
        gone = book.Gone([](const std::string&) { return false; });
        EXPECT_TRUE(book.Recorded()) << ledger_->Error();
        EXPECT_TRUE(ledger_->EndRun("completed", run_));
        return verdicts;
    }

    TempTree tree_;
    std::unique_ptr<Ledger> ledger_;
    std::int64_t run_ = kNow;
};

TEST_F(ScrubBookTest, TellsRotFromAnEdit) {
    const std::map<std::string, Seen> first = {
        {"untouched", {{10, 1}, 1}}, {"edited", {{10, 1}, 2}}, {"rotted", {{10, 1}, 3}},
        {"grown", {{10, 1}, 4}},     {"gone", {{10, 1}, 5}},   {"accepted rot", {{10, 1}, 6}}};
    std::vector<std::string> gone;
    for (const auto& [path, verdict] : Scrub(first, gone)) {
        EXPECT_EQ(verdict, ScrubVerdict::New) << path;
    }
    EXPECT_TRUE(gone.empty());

    const std::map<std::string, Seen> second = {
        {"untouched", {{10, 1}, 1}}, {"edited", {{10, 2}, 9}},  // time moved, bytes changed
        {"rotted", {{10, 1}, 9}},  // bytes changed, size and time as they were
        {"grown", {{11, 3}, 9}},   // another size
        {"new", {{1, 1}, 7}},        {"accepted rot", {{10, 1}, 9}},
    };
    const auto verdicts = Scrub(second, gone, {"accepted rot"});
    EXPECT_EQ(verdicts.at("untouched"), ScrubVerdict::Good);
    EXPECT_EQ(verdicts.at("edited"), ScrubVerdict::Edited);
    EXPECT_EQ(verdicts.at("rotted"), ScrubVerdict::Corrupt);
    EXPECT_EQ(verdicts.at("grown"), ScrubVerdict::Edited);
    EXPECT_EQ(verdicts.at("new"), ScrubVerdict::New);
    EXPECT_EQ(verdicts.at("accepted rot"), ScrubVerdict::Accepted);
    EXPECT_EQ(gone, std::vector<std::string>{"gone"});

    // The rotted file's hash never became the truth: it is corrupt again; what was accepted
    // or edited is good now; a gone file stays missing until accepted.
    const auto third = Scrub(second, gone);
    EXPECT_EQ(third.at("rotted"), ScrubVerdict::Corrupt);
    EXPECT_EQ(third.at("accepted rot"), ScrubVerdict::Good);
    EXPECT_EQ(third.at("edited"), ScrubVerdict::Good);
    EXPECT_EQ(third.at("new"), ScrubVerdict::Good);
    EXPECT_EQ(gone, std::vector<std::string>{"gone"});
    Scrub(second, gone, {"gone"});
    EXPECT_TRUE(gone.empty());
    Scrub(second, gone);
    EXPECT_TRUE(gone.empty());
}

TEST_F(ScrubBookTest, AFileWrittenWhileReadIsNeverCorrupt) {
    std::vector<std::string> gone;
    Scrub({{"busy", {{10, 1}, 1}}}, gone);
    ASSERT_TRUE(ledger_->BeginRun(RunMode::Scrub, "/tree", "", "--scrub", run_ + 100));
    {
        ScrubBook book(*ledger_, {});
        // Opened as recorded, written during the read, its time then put back: still moving.
        EXPECT_EQ(book.Check("busy", Digest(9), {10, 1}, {12, 1}), ScrubVerdict::WrittenWhileRead);
        EXPECT_EQ(book.counts().moving, 1);
        EXPECT_TRUE(book.Gone([](const std::string&) { return false; }).empty());
    }
    // Its record is the one of before: the next quiet read is good.
    ASSERT_TRUE(ledger_->BeginRun(RunMode::Scrub, "/tree", "", "--scrub", run_ + 200));
    ScrubBook book(*ledger_, {});
    EXPECT_EQ(book.Check("busy", Digest(1), {10, 1}, {10, 1}), ScrubVerdict::Good);
}

// Touched without a change of bytes is an edit too; a link's text, hashed without a stamp,
// is good or edited but never corrupt.
TEST_F(ScrubBookTest, OnlyTheSameStampWithAnotherHashIsRot) {
    std::vector<std::string> gone;
    const FileStamp none{-1, 0};  // no size or time known
    Scrub({{"touched", {{5, 1}, 1}}, {"link", {none, 1}}, {"link edited", {none, 1}}}, gone);
    const auto verdicts =
        Scrub({{"touched", {{5, 2}, 1}}, {"link", {none, 1}}, {"link edited", {none, 2}}}, gone);
    EXPECT_EQ(verdicts.at("touched"), ScrubVerdict::Edited);
    EXPECT_EQ(verdicts.at("link"), ScrubVerdict::Good);
    EXPECT_EQ(verdicts.at("link edited"), ScrubVerdict::Edited);
}

TEST_F(ScrubBookTest, AFileLeftOutOrUnreadableIsNotGone) {
    std::vector<std::string> gone;
    Scrub({{"left out", {{1, 1}, 1}},
           {"unreadable", {{1, 1}, 1}},
           {"a/b", {{1, 1}, 1}},
           {"proven lately", {{1, 1}, 1}}},
          gone);
    ASSERT_TRUE(ledger_->BeginRun(RunMode::Scrub, "/tree", "", "--scrub", run_ + 100));
    ScrubBook book(*ledger_, {"a"});  // a folder accepts what is below it
    book.Unreadable("unreadable");
    book.LeftOut("proven lately");
    const auto missing = book.Gone([](const std::string& path) { return path == "left out"; });
    EXPECT_TRUE(missing.empty());
    EXPECT_EQ(book.counts().forgotten, 1);
    EXPECT_EQ(book.counts().leftOut, 1);
}

}  // namespace
