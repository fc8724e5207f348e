// The dialog's settings in the registry: HKEY_CURRENT_USER\Software\Halvik Software\<the
// executable's base name>\Qorin, string values.
#pragma once

#include <string>

// Opening the key creates the keys that are missing, also for a read. False when the value does
// not exist or is not a string.
bool ReadRegistrySetting(const char* name, std::string* value);
void WriteRegistrySetting(const char* name, const char* value);
