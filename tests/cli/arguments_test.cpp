// The parser of qorin-verify's command line on the forms the golden transcript does not run:
// values after '=', the short options, values that are missing or not wanted, and options
// that the usage line of the command does not take.
#include "arguments.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "file_system.h"
#include "metadata_compare.h"

namespace {

struct Case {
    const char* name;
    std::vector<std::string> args;
    CommandLine::Action action;
    const char* expected;  // Refuse: the start of the error; otherwise what the case checks
};

CommandLine Parsed(std::vector<std::string> args, std::vector<std::string>& storage) {
    storage = std::move(args);
    storage.insert(storage.begin(), "qorin-verify");
    std::vector<char*> argv;
    for (std::string& arg : storage) argv.push_back(arg.data());
    return ParseArguments(static_cast<int>(argv.size()), argv.data());
}

std::string Described(const CommandLine& line) {
    std::ostringstream text;
    text << "threads=" << line.threads << " base=" << (line.base ? line.base : "-")
         << " verify=" << (line.verify ? line.verify : "-")
         << " list=" << (line.list ? line.list : "-") << " quick=" << line.quick;
    return text.str();
}

class ArgumentsTest : public ::testing::TestWithParam<Case> {};

TEST_P(ArgumentsTest, ParsesAsGiven) {
    const Case& c = GetParam();
    std::vector<std::string> storage;
    const CommandLine line = Parsed(c.args, storage);
    EXPECT_EQ(line.action, c.action) << line.error;
    if (c.action == CommandLine::Action::Refuse) {
        EXPECT_EQ(std::string(line.error).rfind(c.expected, 0), 0u) << line.error;
    } else if (c.action != CommandLine::Action::Help && c.action != CommandLine::Action::Version) {
        EXPECT_EQ(Described(line), c.expected);
    }
}

using A = CommandLine::Action;
const Case kCases[] = {
    {"ValueAfterEquals",
     {"--threads=4", "a", "b"},
     A::Verify,
     "threads=4 base=a verify=b list=- quick=0"},
    {"ValueAsNextArgument",
     {"a", "--threads", "12", "b"},
     A::Verify,
     "threads=12 base=a verify=b list=- quick=0"},
    {"ListAfterEquals",
     {"--snapshot=s.sha256", "tree"},
     A::Snapshot,
     "threads=0 base=tree verify=- list=s.sha256 quick=0"},
    {"ListMayHoldEquals",
     {"--against=a=b.sha256", "tree"},
     A::Against,
     "threads=0 base=- verify=tree list=a=b.sha256 quick=0"},
    {"ValueThatLooksLikeAnOption",
     {"--against", "--quick", "tree"},
     A::Against,
     "threads=0 base=- verify=tree list=--quick quick=0"},
    {"ShortHelp", {"-h", "--bogus"}, A::Help, ""},
    {"ShortVersion", {"a", "-V"}, A::Version, ""},
    {"ShortOptionAfterDashesIsAPath",
     {"--", "-h", "b"},
     A::Verify,
     "threads=0 base=-h verify=b list=- quick=0"},
    {"FlagGivenAValue",
     {"--quick=yes", "a", "b"},
     A::Refuse,
     "qorin-verify: '--quick=yes' takes no value (usage: qorin-verify [--ledger LEDGER]"},
    {"HelpGivenAValue", {"--help=all"}, A::Refuse, "qorin-verify: '--help=all' takes no value"},
    {"EmptyValueAfterEquals",
     {"--threads=", "a", "b"},
     A::Refuse,
     "qorin-verify: --threads takes a number from 1 to 16, not ''"},
    {"ValueOutOfRangeAfterEquals",
     {"--threads=17", "a", "b"},
     A::Refuse,
     "qorin-verify: --threads takes a number from 1 to 16, not '17'"},
    {"NoAbbreviations",
     {"--thread=4", "a", "b"},
     A::Refuse,
     "qorin-verify: unknown option '--thread=4'"},
    {"ShortOptionsDoNotCombine", {"-hV"}, A::Refuse, "qorin-verify: unknown option '-hV'"},
    {"UnknownShortOption", {"-q", "a", "b"}, A::Refuse, "qorin-verify: unknown option '-q'"},
    {"MissingValueNamesTheUsageOfItsCommand",
     {"--snapshot", "s.sha256", "tree", "--threads"},
     A::Refuse,
     "qorin-verify: '--threads' needs a number (usage: qorin-verify --snapshot LIST"},
    {"QuestionMarkIsHelp", {"a", "-?", "--bogus"}, A::Help, ""},
    {"QuestionMarkAfterDashesIsAPath",
     {"--", "-?", "b"},
     A::Verify,
     "threads=0 base=-? verify=b list=- quick=0"},
    {"SnapshotTakesNoCaseSensitive",
     {"--snapshot", "L", "--case-sensitive", "P"},
     A::Refuse,
     "qorin-verify: --case-sensitive cannot be used with --snapshot (usage: qorin-verify "
     "--snapshot LIST [--tag] [--records] [--quick] [--from-device]"},
    {"AnOptionBeforeTheCommandIsCheckedToo",
     {"--case-sensitive", "--snapshot", "L", "P"},
     A::Refuse,
     "qorin-verify: --case-sensitive cannot be used with --snapshot (usage: qorin-verify "
     "--snapshot LIST"},
    {"NotTakenBeforeAMissingPath",
     {"--snapshot", "L", "--case-sensitive"},
     A::Refuse,
     "qorin-verify: --case-sensitive cannot be used with --snapshot"},
    {"QuickAgainstSaysWhy",
     {"--against", "L", "P", "--quick"},
     A::Refuse,
     "qorin-verify: --quick cannot be used with --against: a checksum list holds the hash"},
    {"JsonSnapshotSaysWhy",
     {"--json", "--snapshot", "L", "P"},
     A::Refuse,
     "qorin-verify: --json cannot be used with --snapshot: its list is written in sha256sum's"},
    {"TagWithoutSnapshot",
     {"--tag", "a", "b"},
     A::Refuse,
     "qorin-verify: --tag is used only with --snapshot (usage: qorin-verify --snapshot LIST "
     "[--tag]"},
    {"TagAgainst",
     {"--against", "L", "--tag", "P"},
     A::Refuse,
     "qorin-verify: --tag cannot be used with --against (usage: qorin-verify --against LIST"},
    {"UnknownOptionNamesTheUsageOfItsCommand",
     {"--against", "l", "--bogus"},
     A::Refuse,
     "qorin-verify: unknown option '--bogus' (usage: qorin-verify --against LIST"},
    {"CoverageNeedsALedger",
     {"--coverage", "tree"},
     A::Refuse,
     "qorin-verify: --coverage needs --ledger LEDGER (usage: qorin-verify --coverage --ledger "
     "LEDGER [--json] [--] [PATH])"},
    {"CoverageTakesOnePathAtMost",
     {"--ledger", "L", "--coverage", "a", "b"},
     A::Refuse,
     "qorin-verify: one path too many: 'b' (usage: qorin-verify --coverage"},
    {"CoverageTakesNoRunOptions",
     {"--ledger=L", "--coverage", "--quick"},
     A::Refuse,
     "qorin-verify: --quick cannot be used with --coverage"},
    {"OlderThanTakesADuration",
     {"--ledger", "L", "--older-than", "30", "a", "b"},
     A::Refuse,
     "qorin-verify: --older-than takes a duration such as 30d, 12h or 90m, not '30'"},
    {"OlderThanTakesNoUnknownUnit",
     {"--ledger", "L", "--older-than=2y", "a", "b"},
     A::Refuse,
     "qorin-verify: --older-than takes a duration such as 30d, 12h or 90m, not '2y'"},
    {"OlderThanNeedsALedger",
     {"--older-than", "12h", "a", "b"},
     A::Refuse,
     "qorin-verify: --older-than needs --ledger LEDGER (usage: qorin-verify [--ledger LEDGER]"},
    {"ScrubNeedsItsPath",
     {"--scrub", "L"},
     A::Refuse,
     "qorin-verify: missing the PATH (usage: qorin-verify --scrub LEDGER [--accept FILE]"},
    {"ScrubTakesNoQuickCheck",
     {"--scrub", "L", "--quick", "P"},
     A::Refuse,
     "qorin-verify: --quick cannot be used with --scrub"},
    {"AcceptIsOnlyForScrubs",
     {"--accept", "f", "a", "b"},
     A::Refuse,
     "qorin-verify: --accept is used only with --scrub"},
    {"LedgerNeedsAName",
     {"--ledger=", "--coverage"},
     A::Refuse,
     "qorin-verify: a ledger is named by a file, not ''"},
};

INSTANTIATE_TEST_SUITE_P(Table, ArgumentsTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CoverageArguments, TheLedgerAndTheTreeIfAny) {
    std::vector<std::string> storage;
    CommandLine line = Parsed({"--coverage", "--json", "--ledger", "proofs.db", "data"}, storage);
    ASSERT_EQ(line.action, A::Coverage) << line.error;
    EXPECT_STREQ(line.ledger, "proofs.db");
    EXPECT_STREQ(line.tree, "data");
    EXPECT_TRUE(line.json);
    line = Parsed({"--ledger", "proofs.db", "--coverage"}, storage);
    ASSERT_EQ(line.action, A::Coverage) << line.error;
    EXPECT_EQ(line.tree, nullptr);
}

TEST(CopiesArguments, UpToSixteenCopiesAfterBase) {
    std::vector<std::string> storage;
    std::vector<std::string> args = {"--quick", "base"};
    for (int i = 1; i <= 16; ++i)
        args.push_back("copy" + std::to_string(i) + platform::kPathSeparator);
    const CommandLine line = Parsed(args, storage);
    ASSERT_EQ(line.action, CommandLine::Action::Verify) << line.error;
    EXPECT_STREQ(line.base, "base");
    EXPECT_STREQ(line.verify, "copy1");
    ASSERT_EQ(line.copies.size(), 16u);
    EXPECT_STREQ(line.copies[15], "copy16");  // without its trailing separator, as VERIFY
    EXPECT_EQ(Parsed({"a", "b"}, storage).copies.size(), 1u);

    args.push_back("copy17");
    const CommandLine tooMany = Parsed(args, storage);
    EXPECT_EQ(tooMany.action, CommandLine::Action::Refuse);
    EXPECT_EQ(
        std::string(tooMany.error).rfind("qorin-verify: at most 16 copies, not 'copy17' too", 0),
        0u)
        << tooMany.error;
    // A ledger's stopped run and budget belong to one pair of trees.
    for (const char* option : {"--resume", "--older-than=1d", "--budget=1h", "--html=page.html"}) {
        const CommandLine refused = Parsed({"--ledger", "l", option, "a", "b", "c"}, storage);
        EXPECT_EQ(refused.action, CommandLine::Action::Refuse) << option;
        EXPECT_NE(std::string(refused.error).find("one copy at a time"), std::string::npos)
            << refused.error;
    }
    EXPECT_EQ(Parsed({"--ledger", "l", "a", "b", "c"}, storage).action,
              CommandLine::Action::Verify);
    // The commands of one tree still take one path.
    EXPECT_EQ(Parsed({"--snapshot", "-", "a", "b"}, storage).action, CommandLine::Action::Refuse);
}

TEST(LedgerArguments, DurationsInTheirUnits) {
    const std::pair<const char*, std::int64_t> cases[] = {
        {"45s", 45}, {"90m", 5400}, {"12h", 43200}, {"30d", 2592000}, {"2w", 1209600}};
    for (const auto& [text, seconds] : cases) {
        std::vector<std::string> storage;
        const CommandLine line =
            Parsed({"--ledger", "L", "--resume", "--older-than", text, "a", "b"}, storage);
        ASSERT_EQ(line.action, A::Verify) << line.error;
        EXPECT_EQ(line.olderThan, seconds) << text;
        EXPECT_TRUE(line.resume);
        EXPECT_STREQ(line.ledger, "L");
    }
}

TEST(ScrubArguments, TheLedgerTheTreeAndWhatIsAccepted) {
    std::vector<std::string> storage;
    const CommandLine line =
        Parsed({"--accept", "a", "--scrub=proofs.db", "tree", "--accept=b c"}, storage);
    ASSERT_EQ(line.action, A::Scrub) << line.error;
    EXPECT_STREQ(line.ledger, "proofs.db");
    EXPECT_STREQ(line.base, "tree");
    ASSERT_EQ(line.accepted.size(), 2u);
    EXPECT_STREQ(line.accepted[0], "a");
    EXPECT_STREQ(line.accepted[1], "b c");
}

// The words of a usage line, brackets and bars left out: the options it shows.
std::vector<std::string> WordsOf(const std::string& usage) {
    std::vector<std::string> words;
    std::istringstream in(usage);
    for (std::string word; in >> word;) {
        std::erase_if(word, [](char c) { return c == '[' || c == ']' || c == '|'; });
        // An optional value follows an '=': "--metadata[=LIST]" names --metadata.
        if (const std::size_t equals = word.find('='); equals != std::string::npos) {
            word.resize(equals);
        }
        if (!word.empty()) words.push_back(word);
    }
    return words;
}

// --metadata takes its list after an '=' alone: bare, it never takes the path after it.
TEST(MetadataArguments, TheListTheToleranceAndWhatImpliesThem) {
    struct Row {
        std::vector<std::string> args;
        unsigned metadata;
        int tolerance;
        bool strict;
    };
    const Row rows[] = {
        {{"--metadata", "a", "b"}, kDefaultMetadata, 0, false},
        {{"a", "b", "--metadata=xattr,acl"}, kMetadataXattr | kMetadataAcl, 0, false},
        {{"--metadata=links,mode,mode", "a", "b"}, kMetadataLinks | kMetadataMode, 0, false},
        {{"--mtime-tolerance", "2", "a", "b"}, kDefaultMetadata, 2, false},
        {{"--metadata=mtime", "--mtime-tolerance=86400", "a", "b"}, kMetadataMtime, 86400, false},
        {{"--strict-metadata", "a", "b"}, kDefaultMetadata, 0, true},
        {{"a", "b"}, 0, 0, false},
    };
    for (const Row& row : rows) {
        std::vector<std::string> storage;
        const CommandLine line = Parsed(row.args, storage);
        ASSERT_EQ(line.action, A::Verify) << row.args[0] << ": " << line.error;
        EXPECT_STREQ(line.base, "a");
        EXPECT_EQ(line.metadata, row.metadata) << row.args[0];
        EXPECT_EQ(line.mtimeTolerance, row.tolerance) << row.args[0];
        EXPECT_EQ(line.strictMetadata, row.strict) << row.args[0];
    }
    for (const std::vector<std::string>& refused :
         {std::vector<std::string>{"--metadata=", "a", "b"},
          {"--metadata=mode,", "a", "b"},
          {"--metadata=size", "a", "b"},
          {"--mtime-tolerance", "86401", "a", "b"},
          {"--mtime-tolerance=-1", "a", "b"},
          {"--snapshot", "L", "--metadata", "a"}}) {
        std::vector<std::string> storage;
        EXPECT_EQ(Parsed(refused, storage).action, A::Refuse) << refused[0] << " " << refused[1];
    }
    // Bare, it takes no value from the next argument: that is BASE, of a run of two copies.
    std::vector<std::string> storage;
    const CommandLine bare = Parsed({"--metadata", "mode", "a", "b"}, storage);
    EXPECT_STREQ(bare.base, "mode");
    EXPECT_EQ(bare.copies.size(), 2u);
    EXPECT_EQ(bare.metadata, kDefaultMetadata);
}

// Each command takes exactly the options that its usage line shows, as the refusal of a
// command without its paths prints that line.
TEST(UsageTest, EachCommandTakesTheOptionsItsUsageLineShowsAndNoOther) {
    const std::vector<std::vector<std::string>> commands = {
        {}, {"--snapshot", "L"}, {"--against", "L"}, {"--scrub", "L"}};
    for (const std::vector<std::string>& command : commands) {
        std::vector<std::string> storage;
        const CommandLine bare = Parsed(command, storage);
        ASSERT_EQ(bare.action, A::Refuse);
        const std::string error = bare.error;
        const std::size_t usageAt = error.find("(usage: ");
        ASSERT_NE(usageAt, std::string::npos) << error;
        const std::vector<std::string> shown = WordsOf(error.substr(usageAt + 8));
        for (const Option& option : CommandLineOptions()) {
            if (option.leads || option.usages == kAloneUsage || option.usages == 0) continue;
            std::vector<std::string> args = command;
            // The options of a run kept in a ledger are given one, for a command that takes it.
            const std::string name = option.name;
            if (command.empty() &&
                (name == "--resume" || name == "--older-than" || name == "--budget")) {
                args.insert(args.end(), {"--ledger", "L"});
            }
            // A quick snapshot is written only with its records.
            if (!command.empty() && command[0] == "--snapshot" && name == "--quick") {
                args.push_back("--records");
            }
            args.push_back(option.name);
            if (option.value == OptionValue::Duration) {
                args.push_back("2d");
            } else if (option.value != OptionValue::None &&
                       option.value != OptionValue::Attributes) {
                args.push_back("2");
            }
            args.insert(args.end(), {"a", "b"});
            if (!command.empty()) args.pop_back();
            const CommandLine line = Parsed(args, storage);
            const bool taken = line.action != A::Refuse;
            const bool isShown = std::find(shown.begin(), shown.end(), option.name) != shown.end();
            EXPECT_EQ(taken, isShown) << (command.empty() ? "two paths" : command[0]) << " "
                                      << option.name << ": " << line.error;
            // Refused by a command, with its usage line; given two paths, with the line of the
            // command that takes it.
            if (!taken && !command.empty()) {
                EXPECT_NE(std::string(line.error).find(error.substr(usageAt)), std::string::npos)
                    << line.error;
            } else if (!taken) {
                EXPECT_NE(std::string(line.error).find(" is used only with --"), std::string::npos)
                    << line.error;
            }
        }
    }
}

// Every option is in the usage and help of --help, and no line of it passes 79 columns.
TEST(HelpTest, NamesEveryOptionWithinSeventyNineColumns) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    PrintHelp(out);
    std::rewind(out);
    std::string help;
    for (int c; (c = std::fgetc(out)) != EOF;) help += static_cast<char>(c);
    std::fclose(out);
    std::istringstream lines(help);
    for (std::string row; std::getline(lines, row);) {
        EXPECT_LE(row.size(), 79u) << row;
    }
    for (const Option& option : CommandLineOptions()) {
        EXPECT_TRUE(help.find(std::string(" ") + option.name + " ") != std::string::npos ||
                    help.find(std::string(" ") + option.name + "[=") != std::string::npos)
            << option.name;
        if (option.shortName != '\0') {
            EXPECT_NE(help.find(std::string("-") + option.shortName + ", " + option.name),
                      std::string::npos);
        }
    }
}

}  // namespace
