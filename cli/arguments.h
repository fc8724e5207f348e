// The command line of qorin-verify: two paths and a few options, checked before any run starts.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

#include "status_line_rules.h"

struct CommandLine {
    enum class Action { Verify, Snapshot, Against, Lists, Coverage, Scrub, Help, Version, Refuse };
    Action action = Action::Refuse;
    bool quick = false;
    bool fromDevice = false;
    bool keepGoing = false;
    bool noFollow = false;       // --no-follow: links compared as links
    bool caseSensitive = false;  // --case-sensitive: names pair by exact spelling alone
    bool allowMoves = false;     // --allow-moves: moved files count as moved, not missing
    // --metadata[=LIST]: the attributes compared beside the data (metadata_compare.h), 0 for
    // none; --strict-metadata: a difference in them exits 1; --mtime-tolerance SECONDS.
    unsigned metadata = 0;
    bool strictMetadata = false;
    int mtimeTolerance = 0;
    int threads = 0;  // --threads N; 0 lets the run choose from the processors and devices
    ProgressChoice progress = ProgressChoice::Auto;  // --progress, --no-progress
    bool json = false;     // --json: JSON Lines on stdout in place of report lines (not Snapshot)
    bool tag = false;      // --tag: Snapshot's lines in the form "SHA256 (NAME) = DIGEST"
    bool records = false;  // --records: Snapshot's records beside its lines (list_records.h)
    const char* rsh = nullptr;     // --rsh CMD: the remote shell of a copy on another machine
    const char* base = nullptr;    // Verify, Snapshot and Scrub: the Base Path
    const char* verify = nullptr;  // Verify and Against: the Verify Path
    // Verify: every copy given after BASE, in order (VERIFY first); more than one is a run of
    // BASE against several copies.
    std::vector<const char*> copies;
    const char* list = nullptr;  // Snapshot and Against: the checksum list, "-" for stdout/stdin
    // Lists: the lists compared with `list` (the old one), in the order given.
    std::vector<const char*> lists;
    const char* ledger = nullptr;       // --ledger LEDGER or --scrub LEDGER: the ledger of proofs
    std::vector<const char*> accepted;  // Scrub: --accept FILE, in the order given
    bool resume = false;                // Verify: --resume, the last stopped run of the ledger
    std::int64_t olderThan = 0;         // Verify: --older-than DURATION, in seconds; 0: none
    std::int64_t budget = 0;            // Scrub: --budget DURATION, in seconds; 0: none
    const char* tree = nullptr;         // Coverage: the one tree to show, or nullptr for all
    const char* html = nullptr;         // Verify and Against: --html FILE, the page of the report
    // --exclude PATTERN and --exclude-from FILE, in the order given.
    struct Exclude {
        bool fromFile;
        const char* text;  // the pattern, or the file's name ("-" for stdin)
    };
    std::vector<Exclude> excludes;
    char error[1024] = {};  // one line, without its line end, when the action is Refuse
};

// What an option takes after it: nothing, or a value of one kind. The kind names the value in
// the usage ("N", "LIST") and tells the shell completions what to offer.
// Attributes is the one value that may be left out: it then follows an '=' alone
// (--metadata=mode,owner), and the option given bare takes its default.
enum class OptionValue {
    None,
    Number,
    ChecksumList,
    Pattern,
    File,
    Ledger,
    Duration,
    Seconds,
    Attributes,
    Command
};

// The usage lines an option appears in, as bits: a run of two paths, --snapshot, --against,
// --coverage, --scrub, --lists, and the line of the options that stand alone (--help |
// --version).
inline constexpr unsigned kVerifyUsage = 1;
inline constexpr unsigned kSnapshotUsage = 2;
inline constexpr unsigned kAgainstUsage = 4;
inline constexpr unsigned kCoverageUsage = 16;
inline constexpr unsigned kScrubUsage = 32;
inline constexpr unsigned kAloneUsage = 8;
inline constexpr unsigned kListsUsage = 64;

// The most copies one run verifies against BASE.
inline constexpr int kMostCopies = 16;

struct ArgumentWalk;  // the parser's state while it walks the arguments

// What an option does when it is given, with its value (nullptr when it takes none): nullptr
// when it is taken, else the refusal as a format that quotes the value and then names the
// usage line (two %s, the second of which it may leave out).
using OptionAction = const char* (*)(ArgumentWalk& walk, const char* value);

// One option, once: the parser, the usage lines, --help and the shell completions all read it.
struct Option {
    const char* name;   // "--threads"
    char shortName;     // 'h' for -h; '\0' for none
    const char* alias;  // one more spelling, named only in the option's help: "-?"; or nullptr
    OptionValue value;
    // The usage lines that take it, which are those that show it; 0 for "--", which every
    // line takes and none shows. An option that no line of the command takes is refused.
    unsigned usages;
    bool leads;   // it starts its usage line, as --snapshot LIST does, rather than [--quick]
    bool orNext;  // the usage shows it and the next option as one choice: [--a | --b]
    OptionAction apply;
    // The refusal when a usage line that does not take it is given it, as a format naming the
    // option, the command's leading option and the usage line (three %s); nullptr for the
    // common one.
    const char* notTaken;
    const char* help;  // one paragraph; --help wraps it
    // The usage lines that cannot go without it (--coverage needs --ledger FILE): shown there
    // without brackets, and a command line of them that lacks it is refused.
    unsigned neededIn = 0;
};

// Every option, in the order of --help and of the usage lines.
std::span<const Option> CommandLineOptions();

// The name of an option's value in the usage and --help: "N", "LIST"; "" for none.
const char* ValueName(OptionValue value);

// Options may come before, between or after the paths; "--" ends them, so a path that starts
// with '-' is taken after it. An option's value follows it as the next argument or after '='
// (--threads 4, --threads=4). --help and --version win over everything that follows them.
// --snapshot LIST and --against LIST take one path, the tree, instead of two, and only the
// options of their usage line; any other is refused with that line.
// A run of two paths may name up to kMostCopies copies after BASE, all verified against it.
// Paths lose their trailing separators (the root keeps its one), in argv itself; one longer
// than the system can name (4,095 bytes) is refused.
CommandLine ParseArguments(int argc, char** argv);

// The usage text of --help: the synopsis, the options and the exit statuses.
void PrintHelp(std::FILE* out);
