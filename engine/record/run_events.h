// What a run tells its sink, as typed events: its begin, each problem it finds, each note that
// follows them, and its end. Every event carries the report line the run words for it (text
// without a line end) beside what the line says, so that a printer shows the line as it stands
// and any other sink acts on the facts.
#pragma once

#include <cstdint>

class ExcludeList;

// What a run does with its paths. Compare: the Base Path against the Verify Path. Snapshot:
// the SHA-256 of every file of the Base tree, as checksum lines. Against: the Verify tree
// against a checksum list, which plays the Base tree.
enum class RunMode : int { Compare, Snapshot, Against };

// How a run ended; it chooses the closing line.
enum class RunOutcome : int {
    Completed,
    StoppedByUser,
    BasePathUnreadable,
    VerifyPathUnreadable,
    KindMismatch,
    OutOfMemory,
    BaseTooManyFolders,
    VerifyTooManyFolders,
    BaseTooManyFiles,
    VerifyTooManyFiles,
    BasePathTooLong,
    VerifyPathTooLong,
    WorkerNotStarted,
    // The sink could not write an event: the run ended there, and its sink was told nothing
    // more, not even the end.
    ReportNotWritten,
    // A snapshot's checksum list could not be written: the run ended there.
    ListNotWritten,
};

// The kind of a report line. A problem event has one of MissingFolder .. SameFile.
enum class LineKind : int {
    Begin,
    MissingFolder,
    ExtraFolder,
    MissingFile,
    ExtraFile,
    BadFile,
    CannotListFolder,
    PathTooLong,
    LinkLoopDiffers,
    CaseDiffers,
    FormDiffers,  // the names of a pair differ in their Unicode form (NFC against NFD)
    // A missing file found again as an extra file of the same content: the note after the
    // pair's lines, naming the Verify file (path) and the place Base held it (fromPath).
    MovedFile,
    // A pair of one and the same file, for sinks that name each (the JSON report); its line is
    // empty, since the report lists only their count, in a note.
    SameFile,
    // A pair whose data is identical but whose permissions, owners, times or other metadata
    // differ: a second answer beside the data's, with both values of each attribute.
    MetadataDiffers,
    Note,
    Excluded,  // a note on what one exclude pattern took
    Closing,
    // A scrub's file of the size and time recorded whose bytes hash otherwise: bit rot.
    CorruptFile,
};
enum class BadReason : int { None, Differs, Size, Unreadable };

// Why the item of a line could not be read, listed or opened: the errno value of the call that
// failed, or for a path that exists but holds no fixed data to verify what it is ("a FIFO");
// the full path it failed on; and the text every front end shows for it, which the run writes
// once as it sends the event. No failure when `path` is null.
struct Failure {
    int error = 0;
    const char* refusedKind = nullptr;
    const char* path = nullptr;
    const char* text = nullptr;
};

// The begin of a run: its line, and what the run was asked to verify.
struct BeginEvent {
    const char* text;
    RunMode mode = RunMode::Compare;
    const char* basePath = "";
    const char* verifyPath = "";
    const char* listName = nullptr;  // Snapshot and Against: the checksum list as named
    const ExcludeList* excludes = nullptr;
};

// One attribute of a pair whose metadata differs: its name ("mode", "mtime") and its value on
// each side, as the line shows them.
struct MetadataValue {
    const char* attribute;
    const char* base;
    const char* verify;
};

// A problem the run found: what is missing, extra or bad, or could not be listed or named.
struct ProblemEvent {
    LineKind kind = LineKind::BadFile;
    const char* text = "";
    // The path the line names is root joined with relative; relative is null when the line
    // names root itself (a two-file run's BAD FILE, a root that cannot be listed). `path` is
    // that path, joined once by whoever reports the line; the line shows it escaped.
    const char* root = nullptr;
    const char* relative = nullptr;
    const char* path = nullptr;
    // For a moved file, the path its MISSING FILE line names: where Base held it.
    const char* fromPath = nullptr;
    // The item's entry in each tree, relative to its root, in that tree's own spelling; null
    // where the tree has none (a missing item's Verify entry) or the item is the root itself.
    const char* baseEntry = nullptr;
    const char* verifyEntry = nullptr;
    BadReason reason = BadReason::None;
    Failure failure = {};
    // For a bad file, what the comparison knows of it: both sizes and the offset of the first
    // byte that differs; -1 where it does not know.
    std::int64_t baseSize = -1;
    std::int64_t verifySize = -1;
    std::int64_t firstDifference = -1;
    // For a metadata difference: the attributes as rsync itemizes them (".f...p.....": the
    // item's kind, then c s t p o g u a x, a letter where that attribute differs), and each
    // attribute that differs with both its values.
    const char* metadataLetters = nullptr;
    const MetadataValue* metadata = nullptr;
    int metadataCount = 0;
};

// What follows the problems of a run, before its end.
enum class NoteKind : int {
    LinkLoop,            // path: a folder link that leads to one of its own ancestors
    Excluded,            // pattern: one exclude pattern; count: the entries it took
    SameFiles,           // count: pairs whose two sides are one and the same file
    VerifyBytesBeyond,   // count: bytes a Verify disk holds beyond what it was compared with
    CachedReads,         // count: Verify files that could not be read from the device
    EntriesWithoutData,  // count: entries that hold no data, not recorded or not checked
    LedgerFiles,         // count: files a run with a ledger counted as its text says
    QuickCheck,          // the run compared the sizes and the first 10,000 bytes of each file
    KeepGoingHint,       // a folder below a root could not be listed, and the run ended there
    MovedFiles,          // count: moved files counted as moved, not missing and extra
    MetadataNotKept,     // path: the root whose file system keeps no owners, permissions, ...
    DanglingLinks,       // count: pairs of links that lead nowhere, equal by their targets
};
struct NoteEvent {
    NoteKind kind;
    const char* text;
    std::uint64_t count = 0;
    const char* path = nullptr;
    const char* pattern = nullptr;
};

// A pair of files found identical (or left out as proven before, see pairAlreadyProven), by
// each side's entry relative to its root; a pair of one and the same file is no such pair.
struct IdenticalEvent {
    const char* baseEntry;
    const char* verifyEntry;
};

// The end of a run: how it ended, its closing line, and for an UNABLE TO OPEN line why.
struct EndEvent {
    RunOutcome outcome;
    const char* text;
    Failure failure = {};
};
