// The vocabulary of the report: every line a run writes, in printf form, without a line end:
// the line end is added where a line is written for a reader that wants one.
#pragma once

#include <cstddef>

namespace report {

inline constexpr char kBegin[] = "Begin Verify - %s .....";
inline constexpr char kBadFile[] = "BAD FILE: %s";
inline constexpr char kMissingFolder[] = "MISSING FOLDER: %s";
inline constexpr char kExtraFolder[] = "EXTRA FOLDER: %s";
inline constexpr char kMissingFile[] = "MISSING FILE: %s";
inline constexpr char kExtraFile[] = "EXTRA FILE: %s";
inline constexpr char kPathTooLong[] = "PATH TOO LONG: %s";
inline constexpr char kCannotListFolder[] = "CANNOT LIST FOLDER: %s";
// The reason why the item of the line above could not be read or opened, indented under it.
inline constexpr char kReason[] = "    %s";
inline constexpr char kOverflow[] = "EXCESS ERRORS - LISTING TURNED OFF .....";
inline constexpr char kLinkLoop[] = "NOTE: LINK LOOP NOT FOLLOWED: %s";
inline constexpr char kLinkLoopDiffers[] = "LINK LOOP DIFFERS: %s";
inline constexpr char kCaseDiffers[] = "NOTE: NAME DIFFERS IN CASE: %s";
inline constexpr char kFormDiffers[] = "NOTE: NAME DIFFERS IN UNICODE FORM: %s";
// A missing file whose content an extra file holds: the Verify file, then where Base held it
// (the path of its MISSING FILE line).
inline constexpr char kMovedFile[] = "NOTE: MOVED FILE: %s FROM %s";
// With moves allowed, the moved files counted as moved instead of missing and extra.
inline constexpr char kMovedFiles[] = "NOTE: %d FILES MOVED, NOT COUNTED MISSING OR EXTRA .....";
inline constexpr char kOneMovedFile[] = "NOTE: 1 FILE MOVED, NOT COUNTED MISSING OR EXTRA .....";
inline constexpr char kExcluded[] = "NOTE: EXCLUDED %d ENTRIES MATCHING %s .....";
inline constexpr char kExcludedOne[] = "NOTE: EXCLUDED 1 ENTRY MATCHING %s .....";
inline constexpr char kCachedReads[] =
    "NOTE: %d FILES OF Verify Path WERE READ THROUGH THE CACHE .....";
inline constexpr char kOneCachedRead[] =
    "NOTE: 1 FILE OF Verify Path WAS READ THROUGH THE CACHE .....";
inline constexpr char kSameFiles[] =
    "NOTE: %d FILES OF Verify Path ARE THE SAME FILES AS IN Base Path .....";
inline constexpr char kOneSameFile[] =
    "NOTE: 1 FILE OF Verify Path IS THE SAME FILE AS IN Base Path .....";
// Pairs of links that lead nowhere on both sides with the same target: no data was read, so
// the run says it compared only the targets.
inline constexpr char kDanglingLinks[] =
    "NOTE: %d LINKS LEAD NOWHERE IN Base Path AND Verify Path, ONLY THEIR TARGETS COMPARED .....";
inline constexpr char kOneDanglingLink[] =
    "NOTE: 1 LINK LEADS NOWHERE IN Base Path AND Verify Path, ONLY ITS TARGET COMPARED .....";
// Formatted with the count of bytes as text: it may exceed what %d holds.
inline constexpr char kVerifyBytesBeyond[] =
    "NOTE: Verify Path HOLDS %s BYTES MORE, NOT COMPARED .....";
// Entries that hold no data (FIFOs, sockets, device nodes, links that lead nowhere), which a
// checksum list cannot hold: left out of a snapshot, not extra against a list.
inline constexpr char kNoDataNotRecorded[] =
    "NOTE: %d ENTRIES OF Path HOLD NO DATA, NOT RECORDED .....";
inline constexpr char kOneNoDataNotRecorded[] =
    "NOTE: 1 ENTRY OF Path HOLDS NO DATA, NOT RECORDED .....";
inline constexpr char kNoDataNotChecked[] =
    "NOTE: %d ENTRIES OF Verify Path HOLD NO DATA, NOT CHECKED .....";
inline constexpr char kOneNoDataNotChecked[] =
    "NOTE: 1 ENTRY OF Verify Path HOLDS NO DATA, NOT CHECKED .....";

// A quick check compared the sizes and each file's first 10,000 bytes only.
inline constexpr char kQuickCheck[] =
    "NOTE: QUICK CHECK: ONLY THE SIZES AND THE FIRST 10000 BYTES OF EACH FILE WERE COMPARED .....";

// A pair of identical data whose metadata differs: the path, then in brackets each attribute
// with its Base value and its Verify value ("mode 0644 0600; mtime ...").
inline constexpr char kMetadataDiffers[] = "METADATA DIFFERS: %s";
// A tree on a file system that lacks an attribute (FAT: owners, permissions, extended
// attributes), formatted with the root's name and what it lacks ("OWNERS OR PERMISSIONS").
inline constexpr char kMetadataNotKept[] = "NOTE: %s KEEPS NO %s .....";

inline constexpr char kCompleted[] = "VERIFICATION COMPLETE - %s .....";
inline constexpr char kStopped[] = "VERIFICATION TERMINATED BY USER .....";
inline constexpr char kBaseUnreadable[] = "UNABLE TO OPEN Base Path .....";
// A run without --keep-going that met a folder below a root that it could not list: the
// folder's CANNOT LIST FOLDER line, the hint, then the closing line of its side.
inline constexpr char kBaseFolderUnlisted[] = "UNABLE TO LIST A FOLDER OF Base Path .....";
inline constexpr char kVerifyFolderUnlisted[] = "UNABLE TO LIST A FOLDER OF Verify Path .....";
inline constexpr char kKeepGoingHint[] =
    "NOTE: CHECK 'Go on past folders that cannot be listed' (--keep-going) TO GO ON PAST IT .....";
inline constexpr char kVerifyUnreadable[] = "UNABLE TO OPEN Verify Path .....";
inline constexpr char kKindMismatch[] = "UNABLE TO VERIFY a File against a Disk or Folder .....";
inline constexpr char kOutOfMemory[] = "UNABLE TO VERIFY - NOT ENOUGH MEMORY .....";
// Formatted with the most entries a list can count.
inline constexpr char kBaseTooManyFolders[] =
    "UNABLE TO VERIFY - Base Path HOLDS MORE THAN %d FOLDERS .....";
inline constexpr char kVerifyTooManyFolders[] =
    "UNABLE TO VERIFY - Verify Path HOLDS MORE THAN %d FOLDERS .....";
inline constexpr char kBaseTooManyFiles[] =
    "UNABLE TO VERIFY - Base Path HOLDS MORE THAN %d FILES .....";
inline constexpr char kVerifyTooManyFiles[] =
    "UNABLE TO VERIFY - Verify Path HOLDS MORE THAN %d FILES .....";
inline constexpr char kBasePathTooLong[] =
    "UNABLE TO VERIFY - A PATH IN Base Path IS TOO LONG .....";
inline constexpr char kVerifyPathTooLong[] =
    "UNABLE TO VERIFY - A PATH IN Verify Path IS TOO LONG .....";
inline constexpr char kWorkerNotStarted[] = "UNABLE TO START THE VERIFICATION .....";

// Checksum lists compared with a list: each section names the list, then the list it is set
// against (the first).
namespace lists {

inline constexpr char kBegin[] = "Begin Compare - %s AGAINST %s - %s .....";
inline constexpr char kCompleted[] = "COMPARISON COMPLETE - %s .....";

}  // namespace lists

// A snapshot verifies nothing: its lines say what it does, and name its one tree Path.
namespace snapshot {

inline constexpr char kBegin[] = "Begin Snapshot - %s .....";
inline constexpr char kCachedReads[] = "NOTE: %d FILES OF Path WERE READ THROUGH THE CACHE .....";
inline constexpr char kOneCachedRead[] = "NOTE: 1 FILE OF Path WAS READ THROUGH THE CACHE .....";
inline constexpr char kCompleted[] = "SNAPSHOT COMPLETE - %s .....";
inline constexpr char kStopped[] = "SNAPSHOT TERMINATED BY USER .....";
inline constexpr char kUnreadable[] = "UNABLE TO OPEN Path .....";
inline constexpr char kOfAFile[] = "UNABLE TO SNAPSHOT a File .....";
inline constexpr char kOutOfMemory[] = "UNABLE TO SNAPSHOT - NOT ENOUGH MEMORY .....";
inline constexpr char kTooManyFolders[] =
    "UNABLE TO SNAPSHOT - Path HOLDS MORE THAN %d FOLDERS .....";
inline constexpr char kTooManyFiles[] = "UNABLE TO SNAPSHOT - Path HOLDS MORE THAN %d FILES .....";
inline constexpr char kPathTooLong[] = "UNABLE TO SNAPSHOT - A PATH IN Path IS TOO LONG .....";
inline constexpr char kNotStarted[] = "UNABLE TO START THE SNAPSHOT .....";
inline constexpr char kListNotWritten[] = "UNABLE TO WRITE THE LIST .....";

}  // namespace snapshot

// Files of a ledger's tree proven before and not read again: formatted with the count as text,
// how they were found ("IDENTICAL" pairs, "GOOD" files), and either what stopped ("RUN",
// "SCRUB") and when, or since when they are left out.
namespace proven {

inline constexpr char kByStoppedRun[] =
    "NOTE: %s FILES FOUND %s BY THE STOPPED %s OF %s, NOT READ AGAIN .....";
inline constexpr char kOneByStoppedRun[] =
    "NOTE: 1 FILE FOUND %s BY THE STOPPED %s OF %s, NOT READ AGAIN .....";
inline constexpr char kSince[] = "NOTE: %s FILES FOUND %s SINCE %s, NOT READ AGAIN .....";
inline constexpr char kOneSince[] = "NOTE: 1 FILE FOUND %s SINCE %s, NOT READ AGAIN .....";

}  // namespace proven

// The lines the reserve rule keeps room for at the end of the report, without their line ends:
// the longest closing line (the folder limit line of the Verify side with its ten-digit count,
// or the completion line with its 24-character time stamp) and each note before it with the
// largest count a run can reach (ten digits).
inline constexpr std::size_t kLongestClosingLine = sizeof kVerifyTooManyFolders - 1 - 2 + 10;
inline constexpr std::size_t kLongestNoteLine = sizeof kNoDataNotChecked - 1 - 2 + 10;
static_assert(kLongestClosingLine >= sizeof kCompleted - 1 - 2 + 24);
static_assert(kLongestClosingLine >= sizeof snapshot::kTooManyFolders - 1 - 2 + 10);
static_assert(kLongestClosingLine >= sizeof snapshot::kCompleted - 1 - 2 + 24);
static_assert(kLongestNoteLine >= sizeof kCachedReads - 1 - 2 + 10);
static_assert(kLongestNoteLine >= sizeof kNoDataNotRecorded - 1 - 2 + 10);

}  // namespace report
