// The command line of qorin-verify: two paths and a few options, checked before any run starts.
#pragma once

#include <cstdio>

#include "status_line_rules.h"

struct CommandLine {
    enum class Action { Verify, Snapshot, Against, Help, Version, Refuse };
    Action action = Action::Refuse;
    bool quick = false;
    bool fromDevice = false;
    bool keepGoing = false;
    bool noFollow = false;       // --no-follow: links compared as links
    bool caseSensitive = false;  // --case-sensitive: names pair by exact spelling alone
    int threads = 0;  // --threads N; 0 lets the run choose from the processors and devices
    ProgressChoice progress = ProgressChoice::Auto;  // --progress, --no-progress
    bool json = false;  // --json: JSON Lines on stdout in place of report lines (not Snapshot)
    const char* base = nullptr;    // Verify and Snapshot: the Base Path
    const char* verify = nullptr;  // Verify and Against: the Verify Path
    const char* list = nullptr;    // Snapshot and Against: the checksum list, "-" for stdout/stdin
    char error[640] = {};          // one line, without its line end, when the action is Refuse
};

// Options may come before, between or after the paths; "--" ends them, so a path that starts
// with '-' is taken after it. --help and --version win over everything that follows them.
// --snapshot LIST and --against LIST take one path, the tree, instead of two.
// Paths lose their trailing separators (the root keeps its one), in argv itself; one longer
// than the system can name (4,095 bytes) is refused.
CommandLine ParseArguments(int argc, char** argv);

// The usage text of --help: the synopsis, the options and the exit statuses.
void PrintHelp(std::FILE* out);
