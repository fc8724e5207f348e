// The patterns of --exclude and --exclude-from, gathered before a run starts.
#pragma once

#include <string>
#include <vector>

#include "arguments.h"

// Appends the patterns of the command line to `patterns`, in the order given, reading each
// --exclude-from file (one pattern a line; blank lines and lines that start with '#' are
// skipped, a "\r" before a line end is dropped). False, with the message on stderr, when a
// file cannot be read or holds a line that is no pattern.
bool GatherExcludes(const CommandLine& line, std::vector<std::string>& patterns);
