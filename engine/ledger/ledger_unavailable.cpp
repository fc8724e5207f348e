// The ledger of a build without SQLite (the Windows cross build: Debian ships no SQLite for
// mingw-w64): every ledger is refused with a message that says why.
#include "ledger.h"

namespace ledger {

std::unique_ptr<Ledger> Ledger::Open(const std::string& path, Access, std::string& error,
                                     std::chrono::milliseconds) {
    error = "cannot use the ledger " + path +
            ": this build of qorin-verify has no ledger (it was built without SQLite)";
    return nullptr;
}

// No Ledger is ever made, so nothing below runs; they exist for the linker alone.
Ledger::~Ledger() = default;
bool Ledger::BeginRun(RunMode, const std::string&, const std::string&, const std::string&,
                      std::int64_t) {
    return false;
}
bool Ledger::EndRun(const std::string&, std::int64_t) { return false; }
bool Ledger::RecordProven(const std::string&, const FileStamp&, const std::optional<FileStamp>&,
                          const std::optional<Sha256>&) {
    return false;
}
bool Ledger::RecordUnproven(const std::string&, const FileStamp&, const std::optional<FileStamp>&,
                            const std::optional<Sha256>&) {
    return false;
}
bool Ledger::Forget(const std::string&) { return false; }
bool Ledger::Commit() { return false; }
std::vector<FileRecord> Ledger::ResumableFiles(std::int64_t& stoppedRunStart) {
    stoppedRunStart = 0;
    return {};
}
std::int64_t Ledger::PreviousRunStart() { return 0; }
std::vector<FileRecord> Ledger::FilesProvenSince(std::int64_t) { return {}; }
std::vector<FileRecord> Ledger::FilesByProofAge() { return {}; }
std::vector<TreeCoverage> Ledger::Coverage(std::int64_t, const std::string&) { return {}; }

}  // namespace ledger
