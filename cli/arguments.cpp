// Parsing and checking the command line.
#include "arguments.h"

#include <cstring>

#include "file_system.h"
#include "run_threads.h"
#include "verify_state.h"

using platform::kPathSeparator;

namespace {

constexpr char kSynopsis[] =
    "qorin-verify [--quick] [--from-device] [--keep-going] [--no-follow] [--case-sensitive] "
    "[--threads N] [--json] [--] BASE VERIFY";
constexpr char kSnapshotSynopsis[] =
    "qorin-verify --snapshot LIST [--from-device] [--keep-going] [--no-follow] [--threads N] "
    "[--] PATH";
constexpr char kAgainstSynopsis[] =
    "qorin-verify --against LIST [--from-device] [--keep-going] [--no-follow] "
    "[--case-sensitive] [--threads N] [--json] [--] PATH";

// The most --threads takes: more than a run can use are refused rather than quietly cut.
constexpr int kMostThreads = kMaxRunThreads;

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

CommandLine Refused(const char* format, const char* argument, const char* synopsis = kSynopsis) {
    CommandLine line;
    char shown[256];
    Shown(argument, shown, sizeof shown);
    std::snprintf(line.error, sizeof line.error, format, shown, synopsis);
    return line;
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

// The checks of a snapshot or against command line, once its one path is known.
CommandLine ListCommand(CommandLine line, const char* option, const char* const* paths,
                        int pathCount) {
    const bool snapshot = line.action == CommandLine::Action::Snapshot;
    const char* synopsis = snapshot ? kSnapshotSynopsis : kAgainstSynopsis;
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
            option, synopsis);
    }
    if (pathCount != 1) {
        if (pathCount == 0)
            return Refused("qorin-verify: missing the %s (usage: %s)", "PATH", synopsis);
        return Refused("qorin-verify: one path too many: '%s' (usage: %s)", paths[1], synopsis);
    }
    if (!FitsRecord(paths[0])) return TooLong("PATH", paths[0]);
    (snapshot ? line.base : line.verify) = paths[0];
    return line;
}

}  // namespace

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
                return Refused("qorin-verify: one path too many: '%s' (usage: %s)", arg);
            }
            paths[pathCount++] = arg;
        } else if (std::strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (std::strcmp(arg, "--snapshot") == 0 || std::strcmp(arg, "--against") == 0) {
            if (listOption != nullptr) {
                char both[64];
                std::snprintf(both, sizeof both, "%s and %s", listOption, arg);
                return Refused(
                    "qorin-verify: %s cannot be used together (usage: %s)", both,
                    std::strcmp(arg, "--snapshot") == 0 ? kSnapshotSynopsis : kAgainstSynopsis);
            }
            listOption = arg;
            const bool snapshot = std::strcmp(arg, "--snapshot") == 0;
            if (i + 1 == argc) {
                return Refused("qorin-verify: %s needs a LIST (usage: %s)", arg,
                               snapshot ? kSnapshotSynopsis : kAgainstSynopsis);
            }
            line.list = argv[++i];
            line.action = snapshot ? CommandLine::Action::Snapshot : CommandLine::Action::Against;
        } else if (std::strcmp(arg, "--quick") == 0) {
            line.quick = true;
        } else if (std::strcmp(arg, "--from-device") == 0) {
            line.fromDevice = true;
        } else if (std::strcmp(arg, "--keep-going") == 0) {
            line.keepGoing = true;
        } else if (std::strcmp(arg, "--no-follow") == 0) {
            line.noFollow = true;
        } else if (std::strcmp(arg, "--case-sensitive") == 0) {
            line.caseSensitive = true;
        } else if (std::strcmp(arg, "--threads") == 0) {
            if (i + 1 == argc) return Refused("qorin-verify: '%s' needs a number (usage: %s)", arg);
            line.threads = ThreadCountOf(argv[++i]);
            if (line.threads == 0) {
                CommandLine refused;
                char shown[256];
                Shown(argv[i], shown, sizeof shown);
                std::snprintf(refused.error, sizeof refused.error,
                              "qorin-verify: --threads takes a number from 1 to %d, not '%s'",
                              kMostThreads, shown);
                return refused;
            }
        } else if (std::strcmp(arg, "--progress") == 0) {
            line.progress = ProgressChoice::Shown;
        } else if (std::strcmp(arg, "--no-progress") == 0) {
            line.progress = ProgressChoice::Hidden;
        } else if (std::strcmp(arg, "--json") == 0) {
            line.json = true;
        } else if (std::strcmp(arg, "--help") == 0) {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (std::strcmp(arg, "--version") == 0) {
            line.action = CommandLine::Action::Version;
            return line;
        } else {
            return Refused("qorin-verify: unknown option '%s' (usage: %s)", arg);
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
    std::fprintf(
        out,
        "Usage: %s\n"
        "       %s\n"
        "       %s\n"
        "       qorin-verify --help | --version\n"
        "Verifies that BASE and VERIFY (two files, or two folders or disks) hold the same\n"
        "data, byte for byte, and prints every missing, extra and differing item.\n"
        "\n"
        "  --snapshot LIST  write the SHA-256 of every file of the folder PATH to LIST,\n"
        "                   in sha256sum's format ('-': standard output)\n"
        "  --against LIST   verify the folder PATH against the checksum list LIST\n"
        "                   ('-': standard input), the list playing BASE\n"
        "  --quick          compare only the first 10,000 bytes of each file\n"
        "  --from-device    read the VERIFY files (or PATH) from the medium, not the cache\n"
        "  --keep-going     report a folder that cannot be listed and go on without it\n"
        "  --no-follow      compare links as links, by the text they hold, never following\n"
        "                   them (as diff -r --no-dereference and rsync -l do)\n"
        "  --case-sensitive pair names only as they are spelled: a name in another case\n"
        "                   is missing and extra, not noted\n"
        "  --threads N      read and compare on N threads (1 to %d; 1: all on one thread);\n"
        "                   by default one per processor, and one reader per spinning disk\n"
        "  --json           write the report as JSON Lines: one object per line\n"
        "  --progress       draw the status line on stderr wherever it goes\n"
        "  --no-progress    never draw the status line\n"
        "  --               end of options: a path after it may start with '-'\n"
        "  --help           print this text\n"
        "  --version        print the version\n"
        "\n"
        "The report goes to standard output; a status line (when stderr is a terminal\n"
        "and stdout a terminal, a file or /dev/null) and a summary of the counters go\n"
        "to standard error. Ctrl-C stops the run; a second Ctrl-C exits at once.\n"
        "\n"
        "Exit status: 0 the data is identical; 1 differences were found; 2 something\n"
        "could not be read or verified, or the arguments are wrong; 130 stopped.\n"
        "A snapshot exits 0 when every file was recorded, 2 when one could not be read.\n",
        kSynopsis, kSnapshotSynopsis, kAgainstSynopsis, kMostThreads);
}
