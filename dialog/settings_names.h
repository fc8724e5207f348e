// What the dialog remembers from one close to the next start: the Base Path ("F1") and the
// Verify Path ("F2"), the five option boxes, the ledger file and the window's size, in the
// settings of the organisation "Halvik Software", under a name taken from the executable's base
// name, in the group "Qorin".
#pragma once

namespace dialog {

class DialogHost;

inline constexpr char kSettingsOrganisation[] = "Halvik Software";
inline constexpr char kSettingsGroup[] = "Qorin";
inline constexpr char kBasePathSetting[] = "F1";
inline constexpr char kVerifyPathSetting[] = "F2";
// "1" for a checked box, "0" for an unchecked one.
inline constexpr char kQuickCheckSetting[] = "QuickCheck";
inline constexpr char kReadFromDeviceSetting[] = "ReadFromDevice";
inline constexpr char kKeepGoingSetting[] = "KeepGoing";
inline constexpr char kCompareMetadataSetting[] = "CompareMetadata";
inline constexpr char kLedgerSetting[] = "RecordInLedger";
// The ledger a run records into when its box is checked: a file's path, written with the
// default (see dialog_ledger.h) the first time the box is used; the user may name another.
inline constexpr char kLedgerFileSetting[] = "LedgerFile";
// "WIDTHxHEIGHT": the window's size in pixels when it is neither minimised nor maximised.
inline constexpr char kWindowSizeSetting[] = "WindowSize";

// The option boxes and the window's size.
struct DialogState {
    bool quickCheck = false;
    bool readFromDevice = false;
    bool keepGoing = false;
    bool compareMetadata = false;
    bool recordInLedger = false;
    int width = 0, height = 0;  // 0 by 0: no size remembered, the template's is used
};

// Reads both paths into the record. A missing value reads as empty and is created empty, so the
// group exists from the first start on; a value that does not fit a path field, or that holds a
// NUL byte, is ignored (the path starts empty), never cut.
void LoadPaths(DialogHost& host);

// Writes both paths, empty ones included.
void SavePaths(DialogHost& host);

// The state of the last close. A missing or malformed value reads as an unchecked box or no
// size, and is not created.
DialogState LoadDialogState(DialogHost& host);
void SaveDialogState(DialogHost& host, const DialogState& state);

}  // namespace dialog
