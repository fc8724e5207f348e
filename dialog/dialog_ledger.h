// The dialog's ledger: with its box checked, a run of two paths records each pair it finds
// identical in the ledger file of the settings, as `qorin-verify --ledger FILE BASE VERIFY`
// does, so that the command line's --resume, --older-than, --budget and --coverage know what
// the dialog proved. The ledger is held from the start of the run to its end, then closed for
// other runs.
#pragma once

#include <string>

#include "dialog_host.h"
#include "run_request.h"
#include "run_sink.h"

namespace dialog {

// The default ledger's name in the host's LedgerFolder.
inline constexpr char kDefaultLedgerName[] = "qorin.ledger";

// The ledger file of the settings; when they name none, the default one, which is then written
// to them so that the user sees where it is. Empty when there is neither.
std::string LedgerFileOf(DialogHost& host);

// Before a run of `request`'s two paths: opens the ledger `file`, begins the run in it, and
// notes the ledger and its journal files as the request's own entries. False, with the reason for a
// warning box in `why`, when the ledger cannot be had or the run cannot be recorded (a quick check
// proves only the first bytes of each file): the run is then not started, as qorin-verify refuses
// such a run, and nothing is changed.
bool OpenLedgerRun(const std::string& file, RunRequest& request, std::string& why);
// The sink that records the run of `request` in the open ledger and passes every event on to
// `sink`; the request's hooks are the ledger run's.
RunSink& RecordInLedger(RunSink& sink, RunRequest& request);
// True from OpenLedgerRun to CloseLedgerRun.
bool LedgerRunOpen();
// After the run's end: its outcome recorded, the ledger closed. False with the reason in `why`
// when the ledger could not take the run's records (those of its last commit stay).
bool CloseLedgerRun(RunOutcome outcome, std::string& why);

}  // namespace dialog
