// qorin-verify --ledger FILE --coverage [PATH]: how much of each tree the ledger knows was
// proven good lately, as text or (--json) as one object.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "arguments.h"
#include "ledger.h"

// Prints the coverage of the trees of `line.ledger` (of `line.tree` alone when given) on
// stdout; the exit status: 0, or 2 when the ledger cannot be read.
int PrintCoverage(const CommandLine& line);

// The report of `trees` at `now` (seconds since the epoch): text in the user's local time, or
// one JSON object with times in UTC.
std::string CoverageText(const std::vector<ledger::TreeCoverage>& trees, std::int64_t now);
std::string CoverageJson(const std::vector<ledger::TreeCoverage>& trees, const char* ledgerName);
