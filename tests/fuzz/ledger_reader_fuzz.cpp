// The ledger's reader on any bytes given as its file. Besides not crashing: a file it refuses is
// left byte for byte as it was, whether opened for reading or for a run; a file it takes answers
// every query, and takes a run's records.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_check.h"
#include "ledger.h"

namespace {

std::string ledgerPath;

void RemoveLedgerFiles() {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        std::remove((ledgerPath + suffix).c_str());
    }
}

std::string ReadBack() {
    std::ifstream in(ledgerPath, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* folder = std::getenv("TMPDIR");
    ledgerPath = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                 "/qorin-ledger-fuzz-" + std::to_string(getpid()) + ".ledger";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const ledger::Ledger::Access access :
         {ledger::Ledger::Access::Read, ledger::Ledger::Access::Run}) {
        RemoveLedgerFiles();
        {
            std::ofstream out(ledgerPath, std::ios::binary);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        std::string error;
        auto opened = ledger::Ledger::Open(ledgerPath, access, error, std::chrono::milliseconds(0));
        if (opened == nullptr) {
            FuzzCheck(!error.empty(), "a refused ledger says why");
            FuzzCheck(ReadBack() == bytes, "a refused ledger is left as it was");
            continue;
        }
        opened->Coverage(1800000000, "");
        if (access == ledger::Ledger::Access::Read) continue;
        if (opened->BeginRun(ledger::RunMode::Scrub, "/base", "", "", 1800000000)) {
            std::int64_t stoppedRunStart = 0;
            opened->ResumableFiles(stoppedRunStart);
            opened->FilesByProofAge();
            opened->FilesProvenSince(0);
            opened->RecordProven("a/b", {12, 34}, std::nullopt, std::nullopt);
            opened->EndRun("completed", 1800000001);
        }
    }
    RemoveLedgerFiles();
    return 0;
}
