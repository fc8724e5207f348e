// Reading and writing the remembered paths.
#include "settings_names.h"

#include <cstring>
#include <string>

#include "dialog_host.h"
#include "verify_state.h"

namespace dialog {

namespace {

void LoadPath(DialogHost& host, const char* name, char* path) {
    path[0] = '\0';
    std::string value;
    if (!host.ReadSetting(name, &value)) {
        host.WriteSetting(name, "");
        return;
    }
    if (value.size() >= static_cast<std::size_t>(kPathCapacity)) return;
    if (value.find('\0') != std::string::npos) return;
    std::memcpy(path, value.c_str(), value.size() + 1);
}

}  // namespace

void LoadPaths(DialogHost& host) {
    VerifyState& s = verifyState();
    LoadPath(host, kBasePathSetting, s.basePath);
    LoadPath(host, kVerifyPathSetting, s.verifyPath);
}

void SavePaths(DialogHost& host) {
    const VerifyState& s = verifyState();
    host.WriteSetting(kBasePathSetting, s.basePath);
    host.WriteSetting(kVerifyPathSetting, s.verifyPath);
}

}  // namespace dialog
