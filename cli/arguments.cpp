// Parsing and checking the command line.
#include "arguments.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "exclude_patterns.h"
#include "file_system.h"
#include "metadata_compare.h"
#include "run_threads.h"
#include "verify_state.h"

using platform::kPathSeparator;

struct ArgumentWalk {
    CommandLine line;
    bool optionsEnded = false;
    const Option* command = nullptr;   // the option that leads the usage line, once given
    std::vector<const Option*> given;  // every other option given, in the order given
};

namespace {

// The most --threads takes: more than a run can use are refused rather than quietly cut.
constexpr int kMostThreads = kMaxRunThreads;
static_assert(kMostThreads == 16, "the help of --threads names its limit");

// A whole number from 1 to kMostThreads, digits only; 0 for anything else.
int ThreadCountOf(const char* text) {
    int value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || value > kMostThreads) return 0;
        value = value * 10 + (*c - '0');
    }
    return value <= kMostThreads ? value : 0;
}

// Sets one flag of the command line: the action of an option that takes no value.
template <bool CommandLine::*flag>
const char* Set(ArgumentWalk& walk, const char*) {
    walk.line.*flag = true;
    return nullptr;
}

// --progress and --no-progress: the one given last counts.
template <ProgressChoice choice>
const char* ChooseProgress(ArgumentWalk& walk, const char*) {
    walk.line.progress = choice;
    return nullptr;
}

// Sets the command: --snapshot and --against with their LIST, --help and --version alone.
template <CommandLine::Action action>
const char* Choose(ArgumentWalk& walk, const char* list) {
    walk.line.action = action;
    walk.line.list = list;
    return nullptr;
}

const char* TakeThreads(ArgumentWalk& walk, const char* count) {
    walk.line.threads = ThreadCountOf(count);
    return walk.line.threads == 0 ? "qorin-verify: --threads takes a number from 1 to 16, not '%s'"
                                  : nullptr;
}

template <bool fromFile>
const char* TakeExclude(ArgumentWalk& walk, const char* text) {
    if (!fromFile && !IsUsablePattern(text)) {
        return "qorin-verify: --exclude takes a pattern of a name or a path, not '%s' (usage: %s)";
    }
    walk.line.excludes.push_back({fromFile, text});
    return nullptr;
}

const char* EndOptions(ArgumentWalk& walk, const char*) {
    walk.optionsEnded = true;
    return nullptr;
}

constexpr unsigned kListUsages = kSnapshotUsage | kAgainstUsage;
constexpr unsigned kTreeUsages = kVerifyUsage | kListUsages | kScrubUsage;

// --html FILE: the page the report also goes to.
const char* TakeHtml(ArgumentWalk& walk, const char* file) {
    if (file[0] == '\0') return "qorin-verify: --html names the file of the page, not '%s'";
    walk.line.html = file;
    return nullptr;
}

// --ledger LEDGER: the file of proofs a run keeps, or that --coverage reads.
const char* TakeLedger(ArgumentWalk& walk, const char* file) {
    if (file[0] == '\0') return "qorin-verify: a ledger is named by a file, not '%s'";
    walk.line.ledger = file;
    return nullptr;
}

// A duration as --older-than takes it: a whole number and its unit, s, m, h, d or w ("30d",
// "12h"); 0 for anything else.
std::int64_t SecondsOf(const char* text) {
    std::int64_t value = 0;
    const char* at = text;
    for (; *at >= '0' && *at <= '9'; ++at) {
        if (value > 1'000'000'000) return 0;
        value = value * 10 + (*at - '0');
    }
    if (at == text || at[0] == '\0' || at[1] != '\0') return 0;
    switch (*at) {
        case 's':
            return value;
        case 'm':
            return value * 60;
        case 'h':
            return value * 3600;
        case 'd':
            return value * 86400;
        case 'w':
            return value * 7 * 86400;
        default:
            return 0;
    }
}

const char* TakeOlderThan(ArgumentWalk& walk, const char* text) {
    walk.line.olderThan = SecondsOf(text);
    return walk.line.olderThan == 0
               ? "qorin-verify: --older-than takes a duration such as 30d, 12h or 90m, not '%s'"
               : nullptr;
}

const char* TakeBudget(ArgumentWalk& walk, const char* text) {
    walk.line.budget = SecondsOf(text);
    return walk.line.budget == 0
               ? "qorin-verify: --budget takes a duration such as 2h or 90m, not '%s'"
               : nullptr;
}

// --metadata, bare (the default attributes) or with its LIST.
const char* TakeMetadata(ArgumentWalk& walk, const char* list) {
    walk.line.metadata = list == nullptr ? kDefaultMetadata : MetadataChoiceOf(list);
    return walk.line.metadata == 0
               ? "qorin-verify: --metadata takes a list out of mode, owner, mtime, xattr, acl, "
                 "links, not '%s'"
               : nullptr;
}

// --mtime-tolerance SECONDS: a whole number of seconds, at most a day.
const char* TakeMtimeTolerance(ArgumentWalk& walk, const char* text) {
    int value = 0;
    const char* at = text;
    for (; *at >= '0' && *at <= '9' && value <= 86400; ++at) value = value * 10 + (*at - '0');
    walk.line.mtimeTolerance = value;
    return at == text || *at != '\0' || value > 86400
               ? "qorin-verify: --mtime-tolerance takes a number of seconds from 0 to 86400, not "
                 "'%s'"
               : nullptr;
}

const char* TakeRsh(ArgumentWalk& walk, const char* command) {
    walk.line.rsh = command;
    return command[0] == '\0' ? "qorin-verify: --rsh takes a command, not '%s'" : nullptr;
}

// --scrub LEDGER: the command, with its ledger.
const char* TakeScrub(ArgumentWalk& walk, const char* file) {
    walk.line.action = CommandLine::Action::Scrub;
    return TakeLedger(walk, file);
}

const char* TakeAccepted(ArgumentWalk& walk, const char* path) {
    walk.line.accepted.push_back(path);
    return nullptr;
}

constexpr Option kOptions[] = {
    {"--snapshot", '\0', nullptr, OptionValue::ChecksumList, kSnapshotUsage, true, false,
     Choose<CommandLine::Action::Snapshot>, nullptr,
     "write the SHA-256 of every file of the folder PATH to LIST, in sha256sum's format ('-': "
     "standard output)"},
    {"--against", '\0', nullptr, OptionValue::ChecksumList, kAgainstUsage, true, false,
     Choose<CommandLine::Action::Against>, nullptr,
     "verify the folder PATH against the checksum list LIST ('-': standard input), the list "
     "playing BASE; LIST may be written by sha256sum (with --tag or -z too, or on Windows) or "
     "by hashdeep (its sha256 column), as its content shows"},
    {"--lists", '\0', nullptr, OptionValue::ChecksumList, kListsUsage, true, false,
     Choose<CommandLine::Action::Lists>, nullptr,
     "compare each checksum list NEW (and MORE) with the list LIST, reading no data: missing, "
     "extra, changed and moved entries, one section per list and a table at the end"},
    {"--tag", '\0', nullptr, OptionValue::None, kSnapshotUsage, false, false,
     Set<&CommandLine::tag>, nullptr,
     "write LIST in the tag form of sha256sum --tag and BSD's tools, SHA256 (NAME) = DIGEST"},
    {"--records", '\0', nullptr, OptionValue::None, kSnapshotUsage, false, false,
     Set<&CommandLine::records>, nullptr,
     "write beside the checksum lines, as comment lines that sha256sum passes over, every "
     "folder, the files and folders that cannot be read, and a last line for a whole list"},
    {"--coverage", '\0', nullptr, OptionValue::None, kCoverageUsage, true, false,
     Choose<CommandLine::Action::Coverage>, nullptr,
     "print, for each tree the ledger knows (or for PATH alone), the share of its files and "
     "bytes proven good within 7, 30 and 365 days, its oldest proof and its files never proven"},
    {"--ledger", '\0', nullptr, OptionValue::Ledger, kVerifyUsage | kCoverageUsage, false, false,
     TakeLedger, nullptr,
     "the ledger: one file that keeps, run after run, when each file was last proven good",
     kCoverageUsage},
    {"--scrub", '\0', nullptr, OptionValue::Ledger, kScrubUsage, true, false, TakeScrub, nullptr,
     "check the folder PATH against LEDGER: a file of the same size and time as recorded but "
     "another SHA-256 is a CORRUPT FILE, a recorded file now gone a MISSING FILE; edited and "
     "new files are recorded as they are, and noted"},
    {"--accept", '\0', nullptr, OptionValue::File, kScrubUsage, false, false, TakeAccepted, nullptr,
     "take FILE of PATH (or every file below the folder FILE) into LEDGER as it is now, though "
     "corrupt or gone; may be given again"},
    {"--resume", '\0', nullptr, OptionValue::None, kVerifyUsage | kScrubUsage, false, false,
     Set<&CommandLine::resume>, nullptr,
     "with --ledger (or --scrub): continue the last run of BASE and VERIFY (or PATH) that did "
     "not complete, reading again only what it did not find identical (or good) or what "
     "changed since"},
    {"--older-than", '\0', nullptr, OptionValue::Duration, kVerifyUsage | kScrubUsage, false, false,
     TakeOlderThan, nullptr,
     "with --ledger (or --scrub): read only the pairs (or files) not proven within DURATION "
     "(30d, 12h, 90m) or changed since"},
    {"--budget", '\0', nullptr, OptionValue::Duration, kVerifyUsage | kScrubUsage, false, false,
     TakeBudget, nullptr,
     "with --ledger (or --scrub): read the pairs (or files) least recently proven first (new "
     "and changed ones before all), and stop reading once DURATION (2h, 90m) is spent, noting "
     "what is left; exit status 3 when files are left and nothing was found"},
    {"--quick", '\0', nullptr, OptionValue::None, kVerifyUsage | kSnapshotUsage, false, false,
     Set<&CommandLine::quick>,
     "qorin-verify: %s cannot be used with %s: a checksum list holds the hash of each whole "
     "file, and a quick check reads only its first 10,000 bytes (usage: %s)",
     "compare only the first 10,000 bytes of each file (with --snapshot --records: hash them "
     "and the size, for a quick check elsewhere)"},
    {"--from-device", '\0', nullptr, OptionValue::None, kTreeUsages, false, false,
     Set<&CommandLine::fromDevice>, nullptr,
     "read the files of VERIFY (or PATH) from the medium, not from the cache"},
    {"--keep-going", '\0', nullptr, OptionValue::None, kTreeUsages, false, false,
     Set<&CommandLine::keepGoing>, nullptr, "report a folder it cannot list and go on without it"},
    {"--no-follow", '\0', nullptr, OptionValue::None, kTreeUsages, false, false,
     Set<&CommandLine::noFollow>, nullptr,
     "compare links as links, by the text they hold, never following them (as diff -r "
     "--no-dereference and rsync -l do)"},
    {"--case-sensitive", '\0', nullptr, OptionValue::None,
     kVerifyUsage | kAgainstUsage | kListsUsage, false, false, Set<&CommandLine::caseSensitive>,
     nullptr,
     "pair names only as they are spelled: a name in another case is missing and extra, not "
     "noted"},
    {"--allow-moves", '\0', nullptr, OptionValue::None, kVerifyUsage | kAgainstUsage | kListsUsage,
     false, false, Set<&CommandLine::allowMoves>, nullptr,
     "count a missing file found again elsewhere with the same content as moved, not as "
     "missing and extra, so that a copy that differs only by moves verifies"},
    {"--metadata", '\0', nullptr, OptionValue::Attributes, kVerifyUsage, false, false, TakeMetadata,
     nullptr,
     "compare beside the data the metadata of each pair (folders too) whose data is "
     "identical, LIST out of mode, owner (user and group), mtime, xattr, acl, links (a hard-"
     "linked set of BASE held as separate files), on Windows also attributes (read-only, "
     "hidden, system, archive) and streams (alternate data streams, their names and bytes); "
     "by default mode,owner,mtime. Each pair that "
     "differs gets a METADATA DIFFERS line with both values; the exit status stays the data's"},
    {"--strict-metadata", '\0', nullptr, OptionValue::None, kVerifyUsage, false, false,
     Set<&CommandLine::strictMetadata>, nullptr,
     "exit 1 when the metadata of a pair differs, though its data is identical (implies "
     "--metadata)"},
    {"--mtime-tolerance", '\0', nullptr, OptionValue::Seconds, kVerifyUsage, false, false,
     TakeMtimeTolerance, nullptr,
     "modification times at most SECONDS apart are the same (implies --metadata); FAT keeps "
     "times to 2 seconds: a copy to FAT or exFAT needs 2"},
    {"--threads", '\0', nullptr, OptionValue::Number, kTreeUsages, false, false, TakeThreads,
     nullptr,
     "read and compare on N threads (1 to 16; 1: all on one thread); by default one per "
     "processor, and one reader per spinning disk"},
    {"--json", '\0', nullptr, OptionValue::None,
     kVerifyUsage | kAgainstUsage | kScrubUsage | kCoverageUsage | kListsUsage, false, false,
     Set<&CommandLine::json>,
     "qorin-verify: %s cannot be used with %s: its list is written in sha256sum's format "
     "(usage: %s)",
     "write the report as JSON Lines: one object per line"},
    {"--html", '\0', nullptr, OptionValue::File, kVerifyUsage | kAgainstUsage, false, false,
     TakeHtml, nullptr,
     "also write the report as one self-contained HTML page to FILE, outside the trees "
     "verified: the counts, where the problems are and every row, filterable in the page (an "
     "existing FILE must be such a page)"},
    {"--progress", '\0', nullptr, OptionValue::None, kTreeUsages, false, true,
     ChooseProgress<ProgressChoice::Shown>, nullptr,
     "draw the status line on stderr wherever it goes"},
    {"--no-progress", '\0', nullptr, OptionValue::None, kTreeUsages, false, false,
     ChooseProgress<ProgressChoice::Hidden>, nullptr, "never draw the status line"},
    {"--rsh", '\0', nullptr, OptionValue::Command, kVerifyUsage, false, false, TakeRsh, nullptr,
     "run CMD (split at spaces, quotes kept together, no shell) to reach a copy given as "
     "HOST:PATH, in place of ssh or QORIN_RSH"},
    {"--exclude", '\0', nullptr, OptionValue::Pattern, kTreeUsages | kListsUsage, false, false,
     TakeExclude<false>, nullptr,
     "leave every entry that PATTERN matches out of both trees, with all below it; may be "
     "given again. A PATTERN without '/' matches a name at any depth, one with '/' a path "
     "('/' first: from the root); * and ? match within a name, [...] one of a set, ** across "
     "folders; a trailing '/' matches folders alone"},
    {"--exclude-from", '\0', nullptr, OptionValue::File, kTreeUsages | kListsUsage, false, false,
     TakeExclude<true>, nullptr,
     "leave out what the patterns in FILE match, one pattern a line (but blank lines and lines "
     "that start with '#'; '-': standard input)"},
    {"--", '\0', nullptr, OptionValue::None, 0, false, false, EndOptions, nullptr,
     "end of options: a path after it may start with '-'"},
    {"--help", 'h', "-?", OptionValue::None, kAloneUsage, false, true,
     Choose<CommandLine::Action::Help>, nullptr, "print this text (-? too)"},
    {"--version", 'V', nullptr, OptionValue::None, kAloneUsage, false, false,
     Choose<CommandLine::Action::Version>, nullptr, "print the version"},
};

// Writes an argument into out with control bytes shown as \xHH, so that an error message
// quoting it can neither break its line nor drive the terminal.
void Shown(const char* text, char* out, std::size_t capacity) {
    std::size_t at = 0;
    for (; *text != '\0' && at + 5 < capacity; ++text) {
        const unsigned char c = static_cast<unsigned char>(*text);
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(out + at, 5, "\\x%02x", c);
            at += 4;
        } else {
            out[at++] = static_cast<char>(c);
        }
    }
    out[at] = '\0';
}

// The usage line a refusal names: that of the command as far as it is known.
unsigned UsageOf(const ArgumentWalk& walk) {
    return walk.command != nullptr ? walk.command->usages : kVerifyUsage;
}

std::string NameAndValue(const Option& option) {
    std::string text = option.name;
    if (option.value == OptionValue::Attributes) return text + "[=" + ValueName(option.value) + "]";
    if (option.value != OptionValue::None) text.append(" ").append(ValueName(option.value));
    return text;
}

// One usage line, without "Usage: ": the options it takes, in table order, then its paths.
std::string Synopsis(unsigned usage) {
    std::string text = "qorin-verify";
    if (usage == kAloneUsage) {
        const char* between = " ";
        for (const Option& option : kOptions) {
            if ((option.usages & usage) == 0) continue;
            text.append(between).append(option.name);
            between = " | ";
        }
        return text;
    }
    for (const Option& option : kOptions) {
        if (option.leads && (option.usages & usage) != 0) text += " " + NameAndValue(option);
    }
    for (const Option& option : kOptions) {
        if ((option.neededIn & usage) != 0) text += " " + NameAndValue(option);
    }
    bool inChoice = false;
    for (const Option& option : kOptions) {
        if (option.leads || (option.usages & usage) == 0 || (option.neededIn & usage) != 0) {
            continue;
        }
        text += (inChoice ? " | " : " [") + NameAndValue(option);
        inChoice = option.orNext;
        if (!inChoice) text += "]";
    }
    return text + (usage == kVerifyUsage     ? " [--] BASE VERIFY [MORE...]"
                   : usage == kCoverageUsage ? " [--] [PATH]"
                   : usage == kListsUsage    ? " [--] NEW [MORE...]"
                                             : " [--] PATH");
}

CommandLine Refused(const char* format, const char* argument, unsigned usage = kVerifyUsage) {
    CommandLine line;
    char shown[256];
    Shown(argument, shown, sizeof shown);
    std::snprintf(line.error, sizeof line.error, format, shown, Synopsis(usage).c_str());
    return line;
}

// The refusal of an option given without the value it takes.
CommandLine MissingValue(const Option& option, unsigned usage) {
    if (option.value == OptionValue::Number) {
        return Refused("qorin-verify: '%s' needs a number (usage: %s)", option.name, usage);
    }
    char format[64];
    std::snprintf(format, sizeof format, "qorin-verify: %%s needs a %s (usage: %%s)",
                  ValueName(option.value));
    return Refused(format, option.name, usage);
}

bool FitsRecord(const char* path) { return std::strlen(path) < kPathCapacity; }

// The refusal of a path that does not fit the record; `which` names it ("PATH", "BASE path").
CommandLine TooLong(const char* which, const char* path) {
    CommandLine refused;
    std::snprintf(refused.error, sizeof refused.error,
                  "qorin-verify: %s too long: %zu characters, at most %d", which, std::strlen(path),
                  kPathCapacity - 1);
    return refused;
}

// Drops the trailing separators of a path in place, as the picker does: "big/copy///" names
// the folder "big/copy", whose report lines must not read "big/copy///node". The root "/"
// keeps its separator, and so does a drive's root ("C:\").
void TrimTrailingSeparators(char* path) {
    std::size_t length = std::strlen(path);
    while (length > 1 && path[length - 1] == kPathSeparator && path[length - 2] != ':') {
        path[--length] = '\0';
    }
}

// The option an argument that starts with '-' names, or nullptr. A long option's value may
// follow an '=' in the same argument: `value` then points after it, else it is nullptr.
const Option* OptionNamed(const char* arg, const char*& value) {
    value = nullptr;
    for (const Option& option : kOptions) {
        if (option.alias != nullptr && std::strcmp(option.alias, arg) == 0) return &option;
    }
    if (arg[1] != '-') {
        for (const Option& option : kOptions) {
            if (option.shortName != '\0' && option.shortName == arg[1] && arg[2] == '\0') {
                return &option;
            }
        }
        return nullptr;
    }
    const char* equals = std::strchr(arg, '=');
    const std::size_t length = equals != nullptr ? equals - arg : std::strlen(arg);
    for (const Option& option : kOptions) {
        if (std::strlen(option.name) == length && std::strncmp(option.name, arg, length) == 0) {
            if (equals != nullptr) value = equals + 1;
            return &option;
        }
    }
    return nullptr;
}

// The refusal of an option that the usage line of the command does not take. Given without
// the option that leads a line, it names the line of a command that takes it.
CommandLine NotTaken(const Option& option, const Option* command) {
    CommandLine refused;
    if (command == nullptr) {
        for (const Option& leader : kOptions) {
            if (!leader.leads || (leader.usages & option.usages) == 0) continue;
            std::snprintf(refused.error, sizeof refused.error,
                          "qorin-verify: %s is used only with %s (usage: %s)", option.name,
                          leader.name, Synopsis(leader.usages).c_str());
            break;
        }
        return refused;
    }
    std::snprintf(refused.error, sizeof refused.error,
                  option.notTaken != nullptr
                      ? option.notTaken
                      : "qorin-verify: %s cannot be used with %s (usage: %s)",
                  option.name, command->name, Synopsis(command->usages).c_str());
    return refused;
}

// The checks of a snapshot or against command line, once its one path is known.
CommandLine ListCommand(CommandLine line, unsigned usage, const char* const* paths, int pathCount) {
    if (pathCount != 1) {
        if (pathCount == 0)
            return Refused("qorin-verify: missing the %s (usage: %s)", "PATH", usage);
        return Refused("qorin-verify: one path too many: '%s' (usage: %s)", paths[1], usage);
    }
    if (!FitsRecord(paths[0])) return TooLong("PATH", paths[0]);
    // A quick snapshot's checksums are of no whole file: only a list that says so may hold them.
    if (line.quick && !line.records) {
        return Refused(
            "qorin-verify: %s needs --records, whose list says that its checksums "
            "are of the first 10,000 bytes and the size alone (usage: %s)",
            "--snapshot --quick", usage);
    }
    (line.action == CommandLine::Action::Against ? line.verify : line.base) = paths[0];
    return line;
}

// The paragraphs after the options in --help.
constexpr const char* kHelpEnd[] = {
    "An option's value follows it, or an '=' in the same argument: --threads 4, --threads=4.",
    "The report goes to standard output; a status line (when stderr is a terminal and stdout "
    "a terminal, a file or /dev/null) and a summary of the counters go to standard error. "
    "Ctrl-C stops the run; a second Ctrl-C exits at once.",
    "Exit status: 0 the data is identical; 1 differences were found; 2 something could not be "
    "read or verified, or the arguments are wrong; 130 stopped. With several copies: 0 only "
    "when every copy is identical, 2 when any could not be read, else 1 when any differs. A "
    "snapshot exits 0 when every "
    "file was recorded, 2 when one could not be read. A scrub exits 1 when a file is corrupt "
    "or missing, 2 when one could not be read or the ledger could not be used, 3 when its "
    "budget left files unread. --lists exits 1 when a list differs from the first, 2 when one "
    "cannot be read.",
};

// Writes text from column `column` on, in words, so that no line passes kHelpWidth; a line
// it breaks goes on at column `indent`. A bracketed group ("[--progress | --no-progress]")
// stays on one line.
constexpr std::size_t kHelpWidth = 79;

void PrintWrapped(std::FILE* out, const std::string& text, std::size_t column, std::size_t indent) {
    std::size_t at = 0;
    bool lineEmpty = true;
    while (at < text.size()) {
        std::size_t end = at;
        for (int depth = 0; end < text.size() && (text[end] != ' ' || depth > 0); ++end) {
            depth += text[end] == '[' ? 1 : text[end] == ']' ? -1 : 0;
        }
        const std::size_t length = end - at;
        if (!lineEmpty && column + 1 + length > kHelpWidth) {
            std::fprintf(out, "\n%*s", static_cast<int>(indent), "");
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            std::fputc(' ', out);
            ++column;
        }
        std::fwrite(text.data() + at, 1, length, out);
        column += length;
        lineEmpty = false;
        at = end + 1;
    }
    std::fputc('\n', out);
}

}  // namespace

std::span<const Option> CommandLineOptions() { return kOptions; }

const char* ValueName(OptionValue value) {
    switch (value) {
        case OptionValue::Number:
            return "N";
        case OptionValue::ChecksumList:
            return "LIST";
        case OptionValue::Pattern:
            return "PATTERN";
        case OptionValue::File:
            return "FILE";
        case OptionValue::Ledger:
            return "LEDGER";
        case OptionValue::Duration:
            return "DURATION";
        case OptionValue::Seconds:
            return "SECONDS";
        case OptionValue::Attributes:
            return "LIST";
        case OptionValue::Command:
            return "CMD";
        case OptionValue::None:
            break;
    }
    return "";
}

CommandLine ParseArguments(int argc, char** argv) {
    ArgumentWalk walk;
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        if (walk.optionsEnded || arg[0] != '-' || arg[1] == '\0') {
            TrimTrailingSeparators(arg);
            paths.push_back(arg);
            continue;
        }
        const char* value = nullptr;
        const Option* option = OptionNamed(arg, value);
        if (option == nullptr) {
            return Refused("qorin-verify: unknown option '%s' (usage: %s)", arg, UsageOf(walk));
        }
        // The usage of the command this option makes, where it makes one (--snapshot LIST).
        const unsigned usage = option->leads ? option->usages : UsageOf(walk);
        if (option->value == OptionValue::None && value != nullptr) {
            return Refused("qorin-verify: '%s' takes no value (usage: %s)", arg, usage);
        }
        if (option->value != OptionValue::None && option->value != OptionValue::Attributes &&
            value == nullptr) {
            if (i + 1 == argc) return MissingValue(*option, usage);
            value = argv[++i];
        }
        if (option->leads && walk.command != nullptr) {
            const std::string both = std::string(walk.command->name) + " and " + option->name;
            return Refused("qorin-verify: %s cannot be used together (usage: %s)", both.c_str(),
                           usage);
        }
        if (const char* refusal = option->apply(walk, value); refusal != nullptr) {
            return Refused(refusal, value, usage);
        }
        if (option->usages == kAloneUsage) return walk.line;  // --help and --version
        if (option->leads) {
            walk.command = option;
        } else {
            walk.given.push_back(option);
        }
    }
    for (const Option* option : walk.given) {
        if (option->usages != 0 && (option->usages & UsageOf(walk)) == 0) {
            return NotTaken(*option, walk.command);
        }
    }
    for (const Option& needed : kOptions) {
        if ((needed.neededIn & UsageOf(walk)) == 0) continue;
        if (std::find(walk.given.begin(), walk.given.end(), &needed) == walk.given.end()) {
            const std::string what =
                std::string(walk.command->name) + " needs " + NameAndValue(needed);
            return Refused("qorin-verify: %s (usage: %s)", what.c_str(), UsageOf(walk));
        }
    }
    CommandLine& line = walk.line;
    const int pathCount = static_cast<int>(paths.size());
    if (line.action == CommandLine::Action::Lists) {
        if (pathCount == 0) {
            return Refused("qorin-verify: missing the %s (usage: %s)", "NEW list", kListsUsage);
        }
        line.lists = paths;
        return line;
    }
    // Only --lists and a run of two paths, with its further copies, take more than two.
    const int mostPaths = walk.command == nullptr ? 1 + kMostCopies : 2;
    if (pathCount > mostPaths) {
        return Refused(mostPaths == 2 ? "qorin-verify: one path too many: '%s' (usage: %s)"
                                      : "qorin-verify: at most 16 copies, not '%s' too (usage: %s)",
                       paths[mostPaths], UsageOf(walk));
    }
    for (const CommandLine::Exclude& exclude : line.excludes) {
        if (exclude.fromFile && std::strcmp(exclude.text, "-") == 0 &&
            line.action == CommandLine::Action::Against && std::strcmp(line.list, "-") == 0) {
            return Refused("qorin-verify: %s cannot both read standard input (usage: %s)",
                           "--against - and --exclude-from -", kAgainstUsage);
        }
    }
    if (line.action == CommandLine::Action::Coverage) {
        if (pathCount > 1) {
            return Refused("qorin-verify: one path too many: '%s' (usage: %s)", paths[1],
                           kCoverageUsage);
        }
        line.tree = pathCount > 0 ? paths[0] : nullptr;
        return line;
    }
    if (walk.command != nullptr) return ListCommand(line, UsageOf(walk), paths.data(), pathCount);
    if (pathCount < 2) {
        return Refused("qorin-verify: missing %s (usage: %s)",
                       pathCount == 0 ? "BASE and VERIFY paths" : "VERIFY path");
    }
    if (!FitsRecord(paths[0])) return TooLong("BASE path", paths[0]);
    for (int i = 1; i < pathCount; ++i) {
        if (!FitsRecord(paths[i])) return TooLong("VERIFY path", paths[i]);
    }
    // A ledger keeps one stopped run and one budget for a pair of trees, not for several; the
    // page of --html shows one pair.
    if (pathCount > 2 &&
        (line.resume || line.olderThan != 0 || line.budget != 0 || line.html != nullptr)) {
        return Refused("qorin-verify: %s verifies one copy at a time, not several (usage: %s)",
                       line.resume           ? "--resume"
                       : line.olderThan != 0 ? "--older-than"
                       : line.budget != 0    ? "--budget"
                                             : "--html");
    }
    if ((line.resume || line.olderThan != 0 || line.budget != 0) && line.ledger == nullptr) {
        return Refused("qorin-verify: %s needs --ledger LEDGER (usage: %s)",
                       line.resume           ? "--resume"
                       : line.olderThan != 0 ? "--older-than"
                                             : "--budget");
    }
    // Either says that metadata is to be compared: without --metadata, its default list.
    if ((line.strictMetadata || line.mtimeTolerance != 0) && line.metadata == 0) {
        line.metadata = kDefaultMetadata;
    }
    if (line.quick && line.ledger != nullptr) {
        return Refused(
            "qorin-verify: %s cannot be used with --ledger: a quick check proves only the first "
            "10,000 bytes of each file (usage: %s)",
            "--quick");
    }
    line.action = CommandLine::Action::Verify;
    line.base = paths[0];
    line.verify = paths[1];
    line.copies.assign(paths.begin() + 1, paths.end());
    return line;
}

void PrintHelp(std::FILE* out) {
    constexpr std::size_t kUsageIndent = sizeof "Usage: qorin-verify";
    const char* lead = "Usage: ";
    for (const unsigned usage : {kVerifyUsage, kSnapshotUsage, kAgainstUsage, kListsUsage,
                                 kScrubUsage, kCoverageUsage, kAloneUsage}) {
        std::fputs(lead, out);
        PrintWrapped(out, Synopsis(usage), std::strlen(lead), kUsageIndent);
        lead = "       ";
    }
    PrintWrapped(out,
                 "Verifies that BASE and VERIFY (two files, or two folders or disks) hold the "
                 "same data, byte for byte, and prints every missing, extra and differing item. "
                 "With MORE copies after VERIFY (up to 16), each is verified against BASE: its "
                 "lines as a run of its own would print them, all in BASE's order, a note on "
                 "each file where BASE and the copies disagree saying which agree, and a summary "
                 "line for each copy.",
                 0, 0);
    std::fputc('\n', out);
    // "  -h, --help" or "      --quick", then the help from one column on.
    std::size_t widest = 0;
    for (const Option& option : kOptions) widest = std::max(widest, NameAndValue(option).size());
    const std::size_t column = 6 + widest + 2;
    for (const Option& option : kOptions) {
        const std::string name = NameAndValue(option);
        if (option.shortName != '\0') {
            std::fprintf(out, "  -%c, %s", option.shortName, name.c_str());
        } else {
            std::fprintf(out, "      %s", name.c_str());
        }
        std::fprintf(out, "%*s", static_cast<int>(column - 6 - name.size()), "");
        PrintWrapped(out, option.help, column, column);
    }
    for (const char* paragraph : kHelpEnd) {
        std::fputc('\n', out);
        PrintWrapped(out, paragraph, 0, 0);
    }
}
