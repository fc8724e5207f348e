// Reading and writing the remembered paths.
#include "settings_names.h"

#include <cstdio>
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

bool LoadBox(DialogHost& host, const char* name) {
    std::string value;
    return host.ReadSetting(name, &value) && value == "1";
}

}  // namespace

DialogState LoadDialogState(DialogHost& host) {
    DialogState state;
    state.quickCheck = LoadBox(host, kQuickCheckSetting);
    state.readFromDevice = LoadBox(host, kReadFromDeviceSetting);
    state.keepGoing = LoadBox(host, kKeepGoingSetting);
    state.compareMetadata = LoadBox(host, kCompareMetadataSetting);
    state.recordInLedger = LoadBox(host, kLedgerSetting);
    std::string size;
    int width = 0, height = 0;
    char rest = '\0';
    if (host.ReadSetting(kWindowSizeSetting, &size) &&
        std::sscanf(size.c_str(), "%dx%d%c", &width, &height, &rest) == 2 && width > 0 &&
        height > 0 && width <= 100000 && height <= 100000) {
        state.width = width;
        state.height = height;
    }
    return state;
}

void SaveDialogState(DialogHost& host, const DialogState& state) {
    host.WriteSetting(kQuickCheckSetting, state.quickCheck ? "1" : "0");
    host.WriteSetting(kReadFromDeviceSetting, state.readFromDevice ? "1" : "0");
    host.WriteSetting(kKeepGoingSetting, state.keepGoing ? "1" : "0");
    host.WriteSetting(kCompareMetadataSetting, state.compareMetadata ? "1" : "0");
    host.WriteSetting(kLedgerSetting, state.recordInLedger ? "1" : "0");
    if (state.width <= 0 || state.height <= 0) return;
    char size[32];
    std::snprintf(size, sizeof size, "%dx%d", state.width, state.height);
    host.WriteSetting(kWindowSizeSetting, size);
}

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
