// The two remembered paths: the Base Path ("F1") and the Verify Path ("F2") of the last close,
// in the user's settings under "Halvik Software", the executable's name and group "Qorin".
#pragma once

// Names the organisation the settings are stored under, for the whole application.
void BindSettingsStore();

// Reads both paths into the record. A missing value reads as empty and is created empty; a
// value that does not fit a path field is ignored (the path starts empty), never cut.
void LoadPaths();

// Writes both paths, empty ones included.
void SavePaths();
