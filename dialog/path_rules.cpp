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

std::string WithoutSpacesAround(const char* path) {
    const std::string whole(path);
    const std::size_t first = whole.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    const std::string trimmed = whole.substr(first, whole.find_last_not_of(" \t") - first + 1);
    if (trimmed == whole || QueryPathStatus(path) != PathStatus::Unreachable) return whole;
    return trimmed;
}

bool BeginPathChoice(DialogHost&) { return InputsEnabled(); }

void TakePath(DialogHost& host, PathTarget target, const char* path) {
    char* buffer = TargetBuffer(target);
    std::snprintf(buffer, kPathCapacity, "%s", path);
    TrimTrailingSeparator(buffer);
    host.SetControlText(TargetField(target), buffer);
}

PathCheck TakeIfFits(DialogHost& host, PathTarget target, const char* path) {
    const std::string trimmed = WithoutSpacesAround(path);
    const PathCheck check = CheckPath(trimmed.c_str());
    if (check == PathCheck::Fits) TakePath(host, target, trimmed.c_str());
    return check;
}

PathCheck OfferPath(DialogHost& host, PathTarget target, const char* path) {
    if (!BeginPathChoice(host)) return PathCheck::Locked;
    return TakeIfFits(host, target, path);
}

PathCheck TakeTypedPath(DialogHost& host, PathTarget target) {
    const std::string typed = host.ControlText(TargetField(target));
    if (typed == TargetBuffer(target)) return InputsEnabled() ? PathCheck::Fits : PathCheck::Locked;
    return OfferPath(host, target, typed.c_str());
}

std::string DescriptionOf(PathCheck check, const char* path) {
    std::string message(std::strlen(path) + 256, '\0');
    DescribePathCheck(check, path, message.data(), message.size());
    message.resize(std::strlen(message.c_str()));
    return message;
}

void OfferPathOrSayWhy(DialogHost& host, PathTarget target, const char* path) {
    const PathCheck check = OfferPath(host, target, path);
    if (check == PathCheck::Fits || check == PathCheck::Locked) return;
    host.Warn(DescriptionOf(check, path).c_str());
}

void PastePath(DialogHost& host, PathTarget target, const std::string& clipboardPath) {
    if (!InputsEnabled()) return;
    if (clipboardPath.empty()) {
        host.Warn(kNoPathOnClipboard);
        return;
    }
    OfferPathOrSayWhy(host, target, clipboardPath.c_str());
}

bool MayPick(const char* path, std::string* why) {
    const PathCheck check = CheckPath(path);
    if (check == PathCheck::Fits) return true;
    *why = DescriptionOf(check, path);
    return false;
}

bool PathOfText(const char* text, std::string* path) {
    std::string line(text);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_of("\r\n") != std::string::npos) return false;
    // Spaces around the path are looked at here without them; whether they go is for the
    // checks of a taken path to say (WithoutSpacesAround).
    const std::size_t first = line.find_first_not_of(" \t");
    std::string core = first == std::string::npos ? std::string() : line.substr(first);
    core.erase(core.find_last_not_of(" \t") + 1);
    constexpr bool kWindows = kPathSeparator == '\\';
    if (kWindows && core.size() >= 2 && core.front() == '"' && core.back() == '"') {
        line = core = core.substr(1, core.size() - 2);
    }
    auto separator = [](char c) { return c == kPathSeparator || (kWindows && c == '/'); };
    const bool drive = core.size() >= 3 && std::isalpha(static_cast<unsigned char>(core[0])) &&
                       core[1] == ':' && separator(core[2]);
    const bool absolute =
        kWindows ? drive || (core.size() >= 2 && separator(core[0]) && separator(core[1]))
                 : !core.empty() && core[0] == '/';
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
        if (check != PathCheck::Fits) refusals.push_back(DescriptionOf(check, path));
    }
    return refusals;
}

}  // namespace dialog
