// The dialog's two remembered paths: the Base Path ("F1") and the Verify Path ("F2") of the
// last close, in the settings of the organisation "Halvik Software", under a name taken from the
// executable's base name, in the group "Qorin".
#pragma once

namespace dialog {

class DialogHost;

inline constexpr char kSettingsOrganisation[] = "Halvik Software";
inline constexpr char kSettingsGroup[] = "Qorin";
inline constexpr char kBasePathSetting[] = "F1";
inline constexpr char kVerifyPathSetting[] = "F2";

// Reads both paths into the record. A missing value reads as empty and is created empty, so the
// group exists from the first start on; a value that does not fit a path field, or that holds a
// NUL byte, is ignored (the path starts empty), never cut.
void LoadPaths(DialogHost& host);

// Writes both paths, empty ones included.
void SavePaths(DialogHost& host);

}  // namespace dialog
