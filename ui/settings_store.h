// The store of the dialog's settings: on Linux the file "Halvik Software/<name>.conf" in the
// user's configuration folder, on Windows the registry key of the same names; <name> is the
// executable's base name. Values are kept in the group the dialog's logic names.
#pragma once

#include <string>

// Names the organisation the settings are stored under, for the whole application.
void BindSettingsStore();

// Reads the value `name` of the dialog's group as bytes; false when it does not exist.
bool ReadStoredSetting(const char* name, std::string* value);
// Writes the value `name` of the dialog's group at once.
void WriteStoredSetting(const char* name, const char* value);
