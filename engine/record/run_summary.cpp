// The summary line of a run.
#include "run_summary.h"

#include <cstdio>

#include "verify_state.h"

// The places matter: 0 to 4 are the folder counters and 5 to 10 the file counters, and
// FormatSummaryLine puts its semicolon before place 5. Each value is loaded on its own, so a row
// taken while the run works may mix moments.
void TakeSummaryCounters(SummaryCounter (&counters)[kSummaryCounters]) {
    const VerifyState& s = verifyState();
    const bool twoFiles = s.twoFiles.load() != 0;
    counters[0] = {"base folders", twoFiles ? -1 : s.baseFolderCount.load()};
    counters[1] = {"folders verified", twoFiles ? -1 : s.foldersVerified.load()};
    counters[2] = {"missing folders", s.missingFolders.load()};
    counters[3] = {"extra folders", s.extraFolders.load()};
    counters[4] = {"unreadable folders", s.unreadableFolders.load()};
    counters[5] = {"base files", s.baseFileCount.load()};
    counters[6] = {"files verified", s.filesVerified.load()};
    counters[7] = {"missing files", s.missingFiles.load()};
    counters[8] = {"extra files", s.extraFiles.load()};
    counters[9] = {"bad files", s.badFiles.load()};
    counters[10] = {"unreadable files", s.unreadableFiles.load()};
}

// Each piece is written where the last one ended: "base folders 2" takes 14 characters, so ",
// folders verified 2" starts at out + 14.
void FormatSummaryLine(char* out) {
    SummaryCounter counters[kSummaryCounters];
    TakeSummaryCounters(counters);
    // The folder counters, then the file counters after a semicolon.
    std::size_t at = 0;
    out[0] = '\0';
    for (int i = 0; i < kSummaryCounters && at < kSummaryLineCapacity; ++i) {
        const char* separator = i == 0 ? "" : i == 5 ? "; " : ", ";
        // The dash stays for a negative value; 16 bytes hold any int of 32 bits.
        char value[16] = "-";
        if (counters[i].value >= 0) std::snprintf(value, sizeof value, "%d", counters[i].value);
        const int written = std::snprintf(out + at, kSummaryLineCapacity - at, "%s%s %s", separator,
                                          counters[i].name, value);
        if (written < 0) break;
        // snprintf returns the length it wanted, not what fitted. With at 500 and a piece of 20,
        // at becomes 520 and the loop ends; without that test 512 - 520 would wrap to a huge size.
        at += static_cast<std::size_t>(written);
    }
    // A run that compared metadata counts its differences apart from the data's.
    if (const int differences = verifyState().metadataDifferences.load();
        differences >= 0 && at < kSummaryLineCapacity) {
        // A count of 0 is still printed, as it says that metadata was compared and agreed; at -1
        // the line ends with the file counters.
        std::snprintf(out + at, kSummaryLineCapacity - at, "; metadata differences %d",
                      differences);
    }
}

// The folder counts come just as the record holds them; the -1 for a run of two files is put in by
// TakeSummaryCounters alone.
RunCounters TakeRunCounters() {
    const VerifyState& s = verifyState();
    return {.baseFolders = s.baseFolderCount.load(),
            .foldersVerified = s.foldersVerified.load(),
            .missingFolders = s.missingFolders.load(),
            .extraFolders = s.extraFolders.load(),
            .unreadableFolders = s.unreadableFolders.load(),
            .baseFiles = s.baseFileCount.load(),
            .filesVerified = s.filesVerified.load(),
            .missingFiles = s.missingFiles.load(),
            .extraFiles = s.extraFiles.load(),
            .badFiles = s.badFiles.load(),
            .unreadableFiles = s.unreadableFiles.load(),
            .totalErrors = s.totalErrors.load(),
            .sameFiles = s.sameFiles.load(),
            .movedFiles = s.movedFiles.load(),
            .metadataDifferences = s.metadataDifferences.load(),
            .bytesCompared = s.bytesCompared.load()};
}
