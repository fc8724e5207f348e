// Naming a copy on another machine as rsync does, splitting the remote shell's command as
// rsync splits -e, and the far side's command, whose path no name can break out of.
#include "remote_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The host and path are compared only where remote is true; the local rows leave them empty.
struct NameCase {
    const char* name;
    bool remote;
    const char* host;
    const char* path;
};

// The first colon splits, so "nas:a:b" is the path "a:b" on nas, and an empty path becomes ".". A
// leading "./" keeps a local name with a colon local.
TEST(RemotePath, AColonBeforeAnySlashNamesAHost) {
    const NameCase cases[] = {
        {"backup:/data", true, "backup", "/data"},
        {"ann@nas.local:photos", true, "ann@nas.local", "photos"},
        {"nas:", true, "nas", "."},
        {"nas:a:b", true, "nas", "a:b"},
        {"./a:b", false, "", ""},
        {"/media/usb/a:b", false, "", ""},
        {"dir/x:y", false, "", ""},
        {":data", false, "", ""},
        {"plain", false, "", ""},
    };
    for (const NameCase& c : cases) {
        RemotePath remote;
        ASSERT_EQ(ParseRemotePath(c.name, remote), c.remote) << c.name;
        if (!c.remote) continue;
        EXPECT_EQ(remote.host, c.host) << c.name;
        EXPECT_EQ(remote.path, c.path) << c.name;
    }
}

// A doubled quote inside quotes of its own kind stands for one quote: 'it''s' gives it's, where a
// POSIX shell would join the two parts into its.
TEST(RemoteShell, SplitsAtSpacesWithQuotesAsRsyncDoes) {
    using Words = std::vector<std::string>;
    EXPECT_EQ(SplitRemoteShell("ssh"), Words{"ssh"});
    EXPECT_EQ(SplitRemoteShell("ssh -p 2222  -i key"), (Words{"ssh", "-p", "2222", "-i", "key"}));
    EXPECT_EQ(SplitRemoteShell("ssh -i 'my key' -o \"User=ann lee\""),
              (Words{"ssh", "-i", "my key", "-o", "User=ann lee"}));
    EXPECT_EQ(SplitRemoteShell("ssh -o 'it''s' \"say \"\"hi\"\"\""),
              (Words{"ssh", "-o", "it's", "say \"hi\""}));
    // No shell: its characters are kept as they stand, a backslash among them.
    EXPECT_EQ(SplitRemoteShell("ssh $(id) a\\ b;c"), (Words{"ssh", "$(id)", "a\\", "b;c"}));
    // Empty quotes still make a word, whereas a run of spaces alone makes none.
    EXPECT_EQ(SplitRemoteShell("ssh ''"), (Words{"ssh", ""}));
    EXPECT_TRUE(SplitRemoteShell("   ").empty());
}

TEST(FarCommand, ThePathIsOneQuotedWordAfterTheEndOfOptions) {
    // The leading dash would read as an option without the "--" before it, and the double space
    // would shrink to one if the path were not quoted.
    const RemotePath remote{"nas", "-x; rm -rf ~ $(id) `id` it's \"q\" a  b"};
    const std::vector<std::string> command =
        FarCommand({"ssh", "-p", "22"}, remote, {.fromDevice = true});
    // The three shell words, the host, and the whole far command as a single argument, because ssh
    // hands its command to the far side's shell as one string.
    ASSERT_EQ(command.size(), 5u);
    EXPECT_EQ(command[3], "nas");
    EXPECT_EQ(command[4],
              "qorin-verify --snapshot - --records --no-progress --from-device -- "
              "'-x; rm -rf ~ $(id) `id` it'\\''s \"q\" a  b'");
}

TEST(FarCommand, QuotingLeavesNoCharacterOutsideSingleQuotesButTheEscapedQuote) {
    // Without the quotes an empty path would vanish from the command instead of staying an empty
    // word.
    EXPECT_EQ(QuotedForShell(""), "''");
    EXPECT_EQ(QuotedForShell("a'b"), "'a'\\''b'");
    // Each quote closes the quoted part, adds an escaped quote and opens a new part, so two quotes
    // become two such groups between the outer pair.
    EXPECT_EQ(QuotedForShell("''"), "''\\'''\\'''");
}

}  // namespace
