// Parsing and checking the command line.
#include "arguments.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "exclude_patterns.h"
#include "file_system.h"
#include "run_threads.h"
#include "verify_state.h"

using platform::kPathSeparator;

namespace {

// The most --threads takes: more than a run can use are refused rather than quietly cut.
constexpr int kMostThreads = kMaxRunThreads;
static_assert(kMostThreads == 16, "the help of --threads names its limit");

constexpr Option kOptions[] = {
    {Option::Key::Snapshot, "--snapshot", '\0', OptionValue::ChecksumList, kSnapshotUsage, true,
     false,
     "write the SHA-256 of every file of the folder PATH to LIST, in sha256sum's format ('-': "
     "standard output)"},
    {Option::Key::Against, "--against", '\0', OptionValue::ChecksumList, kAgainstUsage, true, false,
     "verify the folder PATH against the checksum list LIST ('-': standard input), the list "
     "playing BASE"},
    {Option::Key::Quick, "--quick", '\0', OptionValue::None, kVerifyUsage, false, false,
     "compare only the first 10,000 bytes of each file"},
    {Option::Key::FromDevice, "--from-device", '\0', OptionValue::None,
     kVerifyUsage | kSnapshotUsage | kAgainstUsage, false, false,
     "read the files of VERIFY (or PATH) from the medium, not from the cache"},
    {Option::Key::KeepGoing, "--keep-going", '\0', OptionValue::None,
     kVerifyUsage | kSnapshotUsage | kAgainstUsage, false, false,
     "report a folder it cannot list and go on without it"},
    {Option::Key::NoFollow, "--no-follow", '\0', OptionValue::None,
     kVerifyUsage | kSnapshotUsage | kAgainstUsage, false, false,
     "compare links as links, by the text they hold, never following them (as diff -r "
     "--no-dereference and rsync -l do)"},
    {Option::Key::CaseSensitive, "--case-sensitive", '\0', OptionValue::None,
     kVerifyUsage | kAgainstUsage, false, false,
     "pair names only as they are spelled: a name in another case is missing and extra, not "
     "noted"},
    {Option::Key::Threads, "--threads", '\0', OptionValue::Number,
     kVerifyUsage | kSnapshotUsage | kAgainstUsage, false, false,
     "read and compare on N threads (1 to 16; 1: all on one thread); by default one per "
     "processor, and one reader per spinning disk"},
    {Option::Key::Json, "--json", '\0', OptionValue::None, kVerifyUsage | kAgainstUsage, false,
     false, "write the report as JSON Lines: one object per line"},
    {Option::Key::Progress, "--progress", '\0', OptionValue::None,
     kVerifyUsage | kSnapshotUsage | kAgainstUsage, false, true,
     "draw the status line on stderr wherever it goes"},
    {Option::Key::NoProgress, "--no-progress", '\0', OptionValue::None,
     kVerifyUsage | kSnapshotUsage | kAgainstUsage, false, false, "never draw the status line"},
    {Option::Key::Exclude, "--exclude", '\0', OptionValue::Pattern,
     kVerifyUsage | kSnapshotUsage | kAgainstUsage, false, false,
     "leave every entry that PATTERN matches out of both trees, with all below it; may be "
     "given again. A PATTERN without '/' matches a name at any depth, one with '/' a path "
     "('/' first: from the root); * and ? match within a name, [...] one of a set, ** across "
     "folders; a trailing '/' matches folders alone"},
    {Option::Key::ExcludeFrom, "--exclude-from", '\0', OptionValue::File,
     kVerifyUsage | kSnapshotUsage | kAgainstUsage, false, false,
     "leave out what the patterns in FILE match, one pattern a line (but blank lines and lines "
     "that start with '#'; '-': standard input)"},
    {Option::Key::EndOfOptions, "--", '\0', OptionValue::None, 0, false, false,
     "end of options: a path after it may start with '-'"},
    {Option::Key::Help, "--help", 'h', OptionValue::None, kAloneUsage, false, true,
     "print this text"},
    {Option::Key::Version, "--version", 'V', OptionValue::None, kAloneUsage, false, false,
     "print the version"},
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
unsigned UsageOf(const CommandLine& line) {
    switch (line.action) {
        case CommandLine::Action::Snapshot:
            return kSnapshotUsage;
        case CommandLine::Action::Against:
            return kAgainstUsage;
        default:
            return kVerifyUsage;
    }
}

std::string NameAndValue(const Option& option) {
    std::string text = option.name;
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
    bool inChoice = false;
    for (const Option& option : kOptions) {
        if (option.leads || (option.usages & usage) == 0) continue;
        text += (inChoice ? " | " : " [") + NameAndValue(option);
        inChoice = option.orNext;
        if (!inChoice) text += "]";
    }
    return text + (usage == kVerifyUsage ? " [--] BASE VERIFY" : " [--] PATH");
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

// A whole number from 1 to kMostThreads, digits only; 0 for anything else.
int ThreadCountOf(const char* text) {
    int value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9' || value > kMostThreads) return 0;
        value = value * 10 + (*c - '0');
    }
    return value <= kMostThreads ? value : 0;
}

// The option an argument that starts with '-' names, or nullptr. A long option's value may
// follow an '=' in the same argument: `value` then points after it, else it is nullptr.
const Option* OptionNamed(const char* arg, const char*& value) {
    value = nullptr;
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

// The checks of a snapshot or against command line, once its one path is known.
CommandLine ListCommand(CommandLine line, const char* option, const char* const* paths,
                        int pathCount) {
    const bool snapshot = line.action == CommandLine::Action::Snapshot;
    const unsigned usage = UsageOf(line);
    if (line.quick) {
        CommandLine refused;
        std::snprintf(refused.error, sizeof refused.error,
                      "qorin-verify: --quick cannot be used with %s: a checksum list holds the "
                      "hash of each whole file, and a quick check reads only its first 10,000 "
                      "bytes",
                      option);
        return refused;
    }
    if (snapshot && line.json) {
        return Refused(
            "qorin-verify: --json cannot be used with %s: its list is written in "
            "sha256sum's format (usage: %s)",
            option, usage);
    }
    if (pathCount != 1) {
        if (pathCount == 0)
            return Refused("qorin-verify: missing the %s (usage: %s)", "PATH", usage);
        return Refused("qorin-verify: one path too many: '%s' (usage: %s)", paths[1], usage);
    }
    if (!FitsRecord(paths[0])) return TooLong("PATH", paths[0]);
    (snapshot ? line.base : line.verify) = paths[0];
    return line;
}

// The paragraphs after the options in --help.
constexpr const char* kHelpEnd[] = {
    "An option's value follows it, or an '=' in the same argument: --threads 4, --threads=4.",
    "The report goes to standard output; a status line (when stderr is a terminal and stdout "
    "a terminal, a file or /dev/null) and a summary of the counters go to standard error. "
    "Ctrl-C stops the run; a second Ctrl-C exits at once.",
    "Exit status: 0 the data is identical; 1 differences were found; 2 something could not be "
    "read or verified, or the arguments are wrong; 130 stopped. A snapshot exits 0 when every "
    "file was recorded, 2 when one could not be read.",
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
        case OptionValue::None:
            break;
    }
    return "";
}

CommandLine ParseArguments(int argc, char** argv) {
    CommandLine line;
    const char* paths[3] = {};
    int pathCount = 0;
    bool optionsEnded = false;
    const char* listOption = nullptr;
    for (int i = 1; i < argc; ++i) {
        char* arg = argv[i];
        const bool isOption = !optionsEnded && arg[0] == '-' && arg[1] != '\0';
        if (!isOption) {
            TrimTrailingSeparators(arg);
            if (pathCount == 2) {
                return Refused("qorin-verify: one path too many: '%s' (usage: %s)", arg,
                               UsageOf(line));
            }
            paths[pathCount++] = arg;
            continue;
        }
        const char* value = nullptr;
        const Option* option = OptionNamed(arg, value);
        if (option == nullptr) {
            return Refused("qorin-verify: unknown option '%s' (usage: %s)", arg, UsageOf(line));
        }
        // The usage of the command this option makes, where it makes one (--snapshot LIST).
        const unsigned usage = option->leads ? option->usages : UsageOf(line);
        if (option->value == OptionValue::None && value != nullptr) {
            return Refused("qorin-verify: '%s' takes no value (usage: %s)", arg, usage);
        }
        if (option->value != OptionValue::None && value == nullptr) {
            if (i + 1 == argc) return MissingValue(*option, usage);
            value = argv[++i];
        }
        switch (option->key) {
            case Option::Key::Snapshot:
            case Option::Key::Against:
                if (listOption != nullptr) {
                    char both[64];
                    std::snprintf(both, sizeof both, "%s and %s", listOption, option->name);
                    return Refused("qorin-verify: %s cannot be used together (usage: %s)", both,
                                   usage);
                }
                listOption = option->name;
                line.list = value;
                line.action = option->key == Option::Key::Snapshot ? CommandLine::Action::Snapshot
                                                                   : CommandLine::Action::Against;
                break;
            case Option::Key::Quick:
                line.quick = true;
                break;
            case Option::Key::FromDevice:
                line.fromDevice = true;
                break;
            case Option::Key::KeepGoing:
                line.keepGoing = true;
                break;
            case Option::Key::NoFollow:
                line.noFollow = true;
                break;
            case Option::Key::CaseSensitive:
                line.caseSensitive = true;
                break;
            case Option::Key::Threads:
                line.threads = ThreadCountOf(value);
                if (line.threads == 0) {
                    CommandLine refused;
                    char shown[256];
                    Shown(value, shown, sizeof shown);
                    std::snprintf(refused.error, sizeof refused.error,
                                  "qorin-verify: --threads takes a number from 1 to %d, not '%s'",
                                  kMostThreads, shown);
                    return refused;
                }
                break;
            case Option::Key::Json:
                line.json = true;
                break;
            case Option::Key::Progress:
                line.progress = ProgressChoice::Shown;
                break;
            case Option::Key::NoProgress:
                line.progress = ProgressChoice::Hidden;
                break;
            case Option::Key::Exclude:
                if (!IsUsablePattern(value)) {
                    return Refused(
                        "qorin-verify: --exclude takes a pattern of a name or a path, "
                        "not '%s' (usage: %s)",
                        value, usage);
                }
                line.excludes.push_back({false, value});
                break;
            case Option::Key::ExcludeFrom:
                line.excludes.push_back({true, value});
                break;
            case Option::Key::EndOfOptions:
                optionsEnded = true;
                break;
            case Option::Key::Help:
                line.action = CommandLine::Action::Help;
                return line;
            case Option::Key::Version:
                line.action = CommandLine::Action::Version;
                return line;
        }
    }
    for (const CommandLine::Exclude& exclude : line.excludes) {
        if (exclude.fromFile && std::strcmp(exclude.text, "-") == 0 &&
            line.action == CommandLine::Action::Against && std::strcmp(line.list, "-") == 0) {
            return Refused("qorin-verify: %s cannot both read standard input (usage: %s)",
                           "--against - and --exclude-from -", kAgainstUsage);
        }
    }
    if (listOption != nullptr) return ListCommand(line, listOption, paths, pathCount);
    if (pathCount < 2) {
        return Refused("qorin-verify: missing %s (usage: %s)",
                       pathCount == 0 ? "BASE and VERIFY paths" : "VERIFY path");
    }
    if (!FitsRecord(paths[0])) return TooLong("BASE path", paths[0]);
    if (!FitsRecord(paths[1])) return TooLong("VERIFY path", paths[1]);
    line.action = CommandLine::Action::Verify;
    line.base = paths[0];
    line.verify = paths[1];
    return line;
}

void PrintHelp(std::FILE* out) {
    constexpr std::size_t kUsageIndent = sizeof "Usage: qorin-verify";
    const char* lead = "Usage: ";
    for (const unsigned usage : {kVerifyUsage, kSnapshotUsage, kAgainstUsage, kAloneUsage}) {
        std::fputs(lead, out);
        PrintWrapped(out, Synopsis(usage), std::strlen(lead), kUsageIndent);
        lead = "       ";
    }
    PrintWrapped(out,
                 "Verifies that BASE and VERIFY (two files, or two folders or disks) hold the "
                 "same data, byte for byte, and prints every missing, extra and differing item.",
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
