// What one report line says, beside its text: the kind of line, the item it names, why a bad
// file is bad or a path could not be read, and how the run ended.
#pragma once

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
};

// What one report line says, for a front end that acts on more than its text: the kind of
// line, the item it names, and for a bad file why it is bad.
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
    // A pair of one and the same file, for observers that name each (the JSON report); its
    // line is empty, since the report lists only their count, in a note.
    SameFile,
    Note,
    Excluded,  // a note on what one exclude pattern took
    Closing,
};
enum class BadReason : int { None, Differs, Size, Unreadable };
struct LineFacts {
    LineKind kind = LineKind::Note;
    // The path of the line is root joined with relative; relative is null when the line names
    // root itself (a two-file run's BAD FILE, a root that cannot be listed). `path` is that
    // path, joined once by whoever reports the line; the line shows it escaped.
    const char* root = nullptr;
    const char* relative = nullptr;
    const char* path = nullptr;
    BadReason reason = BadReason::None;
    // For an unreadable file, a folder that cannot be listed, or a path that cannot be opened:
    // the errno value of the call that failed and the full path it failed on.
    int error = 0;
    const char* failedPath = nullptr;
    // For an UNABLE TO OPEN line whose path (failedPath) exists but holds no fixed data to
    // verify: what it is, as refusedPathKind says.
    const char* refusedKind = nullptr;
    RunOutcome outcome = RunOutcome::Completed;  // for the closing line
    // For an Excluded note: the pattern, and the entries it took on both sides together.
    const char* pattern = nullptr;
    int entries = 0;
};
