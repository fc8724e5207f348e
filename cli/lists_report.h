// qorin-verify --lists OLD NEW [MORE...]: checksum lists compared with the first, without
// reading any data, one section per list in the report's own lines and a table at the end.
#pragma once

#include "arguments.h"

class ExcludeList;

// Reads every list, then reports each against the first through the text printer (the JSON
// writer with --json), then the table. The exit status: 0 when every list holds what the
// first holds (moves aside with --allow-moves), 1 when one differs, 2 when a list cannot be
// read or parsed or the report cannot be written.
int CompareLists(const CommandLine& line, ExcludeList& excludes);
