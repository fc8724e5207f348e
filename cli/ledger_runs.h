// qorin-verify's runs kept in a ledger: two folders with --ledger (each identical pair
// recorded; --resume, --older-than and --budget choose what is read), and --scrub of one tree.
#pragma once

#include "arguments.h"
#include "run_request.h"

// A run of two folders kept in the ledger of `line`; its exit status.
int VerifyWithLedger(const CommandLine& line, RunRequest request);

// A scrub of `line.base` against the ledger of `line`; its exit status.
int Scrub(const CommandLine& line, RunRequest request);
