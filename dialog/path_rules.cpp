// The rules of taking a path.
#include "path_rules.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "dialog_host.h"
#include "dialog_run.h"
#include "file_system.h"
#include "verify_state.h"

using platform::kPathSeparator;
using platform::PathStatus;
using platform::QueryPathStatus;

namespace dialog {

char* TargetBuffer(PathTarget target) {
    VerifyState& s = verifyState();
    return target == PathTarget::Base ? s.basePath : s.verifyPath;
}

int TargetField(PathTarget target) {
    return target == PathTarget::Base ? kBasePathField : kVerifyPathField;
}

const char* PickerTitle(PathTarget target) {
    return target == PathTarget::Base ? "Select Base Path" : "Select Verify Path";
}

Confirmation ConfirmationOf(bool folderHasPath, bool fileChosen, bool chosenIsFolder) {
    if (!folderHasPath) return Confirmation::Nothing;
    if (!fileChosen) return Confirmation::PickFolder;
    return chosenIsFolder ? Confirmation::EnterFolder : Confirmation::PickFile;
}

PathCheck CheckPath(const char* path) {
    const std::size_t length = std::strlen(path);
    if (length == 0) return PathCheck::Empty;
    if (length >= static_cast<std::size_t>(kPathCapacity)) return PathCheck::TooLong;
    if (QueryPathStatus(path) == PathStatus::Unreachable) return PathCheck::Unreachable;
    return PathCheck::Fits;
}

void DescribePathCheck(PathCheck check, const char* path, char* out, std::size_t capacity) {
    switch (check) {
        case PathCheck::Fits:
            std::snprintf(out, capacity, "%s", path);
            return;
        case PathCheck::Empty:
            std::snprintf(out, capacity, "There is no path of a file or folder to take.");
            return;
        case PathCheck::TooLong:
            std::snprintf(out, capacity,
                          "This path is too long to verify: a path may have at most %d "
                          "bytes.\n\n%s",
                          kPathCapacity - 1, path);
            return;
        case PathCheck::Unreachable:
            std::snprintf(out, capacity,
                          "This path names no file, folder or disk that can be opened.\n\n%s",
                          path);
            return;
        case PathCheck::Locked:
            std::snprintf(out, capacity, "A path cannot change while a run is in progress.");
            return;
    }
}

void TrimTrailingSeparator(char* path) {
    const std::size_t length = std::strlen(path);
    // Windows takes '/' as a separator too, and a drive's root ("C:\\") is a root: without its
    // separator it would name the current folder of the drive.
    constexpr bool kWindows = kPathSeparator == '\\';
    const char last = length > 0 ? path[length - 1] : '\0';
    const bool separator = last == kPathSeparator || (kWindows && last == '/');
    const bool root = length == 1 || (kWindows && length == 3 && path[1] == ':');
    if (separator && !root) path[length - 1] = '\0';
}

bool BeginPathChoice(DialogHost& host) {
    if (!InputsEnabled()) return false;
    ResetRunState(host);
    return true;
}

void TakePath(DialogHost& host, PathTarget target, const char* path) {
    char* buffer = TargetBuffer(target);
    std::snprintf(buffer, kPathCapacity, "%s", path);
    TrimTrailingSeparator(buffer);
    host.SetControlText(TargetField(target), buffer);
}

PathCheck TakeIfFits(DialogHost& host, PathTarget target, const char* path) {
    const PathCheck check = CheckPath(path);
    if (check == PathCheck::Fits) TakePath(host, target, path);
    return check;
}

PathCheck OfferPath(DialogHost& host, PathTarget target, const char* path) {
    if (!BeginPathChoice(host)) return PathCheck::Locked;
    return TakeIfFits(host, target, path);
}

bool PathOfText(const char* text, std::string* path) {
    std::string line(text);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_of("\r\n") != std::string::npos) return false;
    constexpr bool kWindows = kPathSeparator == '\\';
    if (kWindows && line.size() >= 2 && line.front() == '"' && line.back() == '"') {
        line = line.substr(1, line.size() - 2);
    }
    auto separator = [](char c) { return c == kPathSeparator || (kWindows && c == '/'); };
    const bool drive = line.size() >= 3 && std::isalpha(static_cast<unsigned char>(line[0])) &&
                       line[1] == ':' && separator(line[2]);
    const bool absolute =
        kWindows ? drive || (line.size() >= 2 && separator(line[0]) && separator(line[1]))
                 : !line.empty() && line[0] == '/';
    if (!absolute) return false;
    *path = line;
    return true;
}

std::vector<std::string> OfferStartPaths(DialogHost& host, const std::vector<std::string>& paths) {
    std::vector<std::string> refusals;
    for (std::size_t i = 0; i < paths.size() && i < 2; ++i) {
        const char* path = paths[i].c_str();
        const PathCheck check =
            OfferPath(host, i == 0 ? PathTarget::Base : PathTarget::Verify, path);
        if (check == PathCheck::Fits) continue;
        char message[kPathCapacity + 256];
        DescribePathCheck(check, path, message, sizeof message);
        refusals.emplace_back(message);
    }
    return refusals;
}

}  // namespace dialog
