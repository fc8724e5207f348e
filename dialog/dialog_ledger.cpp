// The ledger of the dialog's runs.
#include "dialog_ledger.h"

#include <cctype>
#include <chrono>
#include <ctime>
#include <memory>

#include "canonical_path.h"
#include "file_system.h"
#include "ledger.h"
#include "ledger_run.h"
#include "settings_names.h"
#include "verify_state.h"

namespace dialog {

namespace {

// The ledger and the sink of the run that records into it. Never destroyed by the program's
// end: a run may outlive the dialog, and what it has not committed is left as a killed run
// leaves it, to be resumed.
ledger::Ledger* openLedger = nullptr;
LedgerRun* ledgerRun = nullptr;
char ledgerEntries[RunRequest::kOwnFiles][kPathCapacity];

// A path as the ledger knows its tree, as qorin-verify names it: absolute and free of links.
std::string LedgerRoot(const char* path) {
    char canonical[kPathCapacity];
    return platform::CanonicalPath(path, canonical, sizeof canonical) ? canonical : path;
}

// What the run records of the options it ran with, in the command line's words.
std::string OptionsOf(const RunRequest& request) {
    std::string options;
    if (request.readFromDevice) options += " --from-device";
    if (request.keepGoing) options += " --keep-going";
    if (!request.followLinks) options += " --no-follow";
    if (request.caseSensitive) options += " --case-sensitive";
    if (request.metadataChoice != 0) options += " --metadata";
    return options.empty() ? options : options.substr(1);
}

// A message of the ledger ("cannot use the ledger ...: ...") as a sentence of a warning box.
std::string Sentence(std::string text) {
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text + ".";
}

void Discard() {
    delete ledgerRun;
    ledgerRun = nullptr;
    delete openLedger;  // commits what is pending and lets other runs have the file
    openLedger = nullptr;
}

}  // namespace

std::string LedgerFileOf(DialogHost& host) {
    std::string file;
    if (host.ReadSetting(kLedgerFileSetting, &file) && !file.empty()) return file;
    const std::string folder = host.LedgerFolder();
    if (folder.empty()) return folder;
    file = folder + platform::kPathSeparator + kDefaultLedgerName;
    host.WriteSetting(kLedgerFileSetting, file.c_str());
    return file;
}

bool OpenLedgerRun(const std::string& file, RunRequest& request, std::string& why) {
    const char* const notStarted =
        " The run was not started: uncheck \"Record in the ledger\" to verify without it.";
    if (request.quickCheck) {
        why =
            "A quick check compares only the first 10,000 bytes of each file: it proves "
            "nothing the ledger could record. Uncheck \"Quick Data Check\" or \"Record in the "
            "ledger\".";
        return false;
    }
    if (file.empty()) {
        why = std::string("There is no folder for the ledger in your data folder.") + notStarted;
        return false;
    }
    std::string error;
    // Held by another run, the ledger is waited for a second, not the command line's five: the
    // dialog does not answer meanwhile, and VERIFY DATA can be pressed again.
    std::unique_ptr<ledger::Ledger> opened =
        ledger::Ledger::Open(file, ledger::Ledger::Access::Run, error, std::chrono::seconds(1));
    if (opened && !opened->BeginRun(ledger::RunMode::Verify, LedgerRoot(request.basePath),
                                    LedgerRoot(request.verifyPath), OptionsOf(request),
                                    static_cast<std::int64_t>(std::time(nullptr)))) {
        error = opened->Error();
        opened.reset();
    }
    if (!opened) {
        why = Sentence(error) + notStarted;
        return false;
    }
    openLedger = opened.release();
    NoteLedgerFiles(request, file.c_str(), request.basePath, request.verifyPath, ledgerEntries);
    return true;
}

RunSink& RecordInLedger(RunSink& sink, RunRequest& request) {
    ledgerRun = new LedgerRun(sink, *openLedger, request.basePath, request.verifyPath);
    LedgerRun::Install(ledgerRun, request);
    return *ledgerRun;
}

bool LedgerRunOpen() { return openLedger != nullptr; }

bool CloseLedgerRun(RunOutcome outcome, std::string& why) {
    if (openLedger == nullptr) return true;
    RunRequest done;  // the run's own request is done with
    LedgerRun::Install(nullptr, done);
    const bool recorded = ledgerRun == nullptr || ledgerRun->Recorded();
    const char* ending = !recorded                              ? "failed"
                         : outcome == RunOutcome::Completed     ? "completed"
                         : outcome == RunOutcome::StoppedByUser ? "stopped"
                                                                : "failed";
    const bool ended = openLedger->EndRun(ending, static_cast<std::int64_t>(std::time(nullptr)));
    if (!recorded || !ended) why = Sentence(openLedger->Error());
    Discard();
    return recorded && ended;
}

}  // namespace dialog
