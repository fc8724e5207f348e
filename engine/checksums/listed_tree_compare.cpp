// Pairing two listed trees: folders and files through the pairing of checksum lists.
#include "listed_tree_compare.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>
#include <unordered_set>

#include "file_system.h"
#include "list_compare.h"
#include "name_case.h"

using platform::kPathSeparator;

namespace {

// True when `path` is `folder` or lies below it.
bool WithinFolder(std::string_view path, std::string_view folder) {
    return path.substr(0, folder.size()) == folder &&
           (path.size() == folder.size() || path[folder.size()] == kPathSeparator);
}

bool WithinAny(std::string_view path, const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        if (WithinFolder(path, folder)) return true;
    }
    return false;
}

// A list made again from `text`, which holds only lines that a list wrote.
void Reparse(const std::string& text, ChecksumList& list) {
    ChecksumListProblem problem;
    if (!text.empty() && !ParseChecksumList(text, list, problem)) throw std::bad_alloc();
}

// `from` without what lies in `cut`: its files (and their reasons) and recorded folders.
void Kept(const ListedTree& from, const std::vector<std::string>& cut, ListedTree& into) {
    std::string text;
    for (std::size_t i = 0; i < from.files.Count(); ++i) {
        const char* path = from.files.Path(i);
        if (WithinAny(path, cut)) continue;
        AppendChecksumLine(text, from.files.digests[i], {path, from.files.PathLength(i)},
                           ChecksumLineForm::Plain);
        if (auto reason = from.unreadable.find(path); reason != from.unreadable.end()) {
            into.unreadable.insert(*reason);
        }
    }
    Reparse(text, into.files);
    for (const std::string& folder : from.folders) {
        if (!WithinAny(folder, cut)) into.folders.push_back(folder);
    }
    into.whole = from.whole;
}

// Every folder of a listed tree: those recorded, in their order, then any other that its
// files' paths imply, shallowest first and otherwise in the order the list first names them,
// as a walk of the tree lists them breadth first.
std::vector<std::string> FoldersOf(const ListedTree& tree) {
    std::vector<std::pair<int, std::string_view>> found;
    std::unordered_set<std::string_view> seen;
    // The folders above a file, each new one at its depth.
    auto take = [&](std::string_view path) {
        int depth = 0;
        for (std::size_t at = 0; at < path.size(); ++at) {
            if (path[at] != kPathSeparator) continue;
            const std::string_view folder = path.substr(0, at);
            if (seen.insert(folder).second) found.emplace_back(depth, folder);
            ++depth;
        }
    };
    std::vector<std::string> folders;
    for (const std::string& folder : tree.folders) {
        if (seen.insert(folder).second) folders.push_back(folder);
    }
    for (std::size_t i = 0; i < tree.files.Count(); ++i) {
        take({tree.files.Path(i), tree.files.PathLength(i)});
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [depth, folder] : found) folders.emplace_back(folder);
    return folders;
}

// Folders as a checksum list of one digest, so that they pair as the files of lists pair.
void FolderList(const std::vector<std::string>& folders, ChecksumList& list) {
    std::string text;
    for (const std::string& folder : folders) {
        AppendChecksumLine(text, Sha256Digest{}, folder, ChecksumLineForm::Plain);
    }
    Reparse(text, list);
}

// The last name of a path.
const char* LastName(const char* path) {
    const char* slash = std::strrchr(path, kPathSeparator);
    return slash == nullptr ? path : slash + 1;
}

}  // namespace

void CompareListedTrees(const ListedTree& base, const ListedTree& copy, bool caseSensitive,
                        bool allowMoves, ListedTreeComparison& result) {
    // A folder either side could not list is left out of both, with all below it; the copy's
    // are named, as a run names them (the base's are named as its own tree is walked).
    std::vector<std::string> cut;
    for (const auto& [folder, reason] : base.unlisted) cut.push_back(folder);
    for (const auto& [folder, reason] : copy.unlisted) cut.push_back(folder);
    result.unreadableFolders = static_cast<int>(cut.size());
    for (const auto& [folder, reason] : copy.unlisted) {
        result.findings.push_back({.kind = ListedFindingKind::CannotListFolder,
                                   .copy = folder.c_str(),
                                   .reason = reason.c_str()});
    }
    const ListedTree* b = &base;
    const ListedTree* c = &copy;
    if (!cut.empty()) {
        Kept(base, cut, result.baseKept);
        Kept(copy, cut, result.copyKept);
        b = &result.baseKept;
        c = &result.copyKept;
    }

    result.baseFolderNames = FoldersOf(*b);
    result.copyFolderNames = FoldersOf(*c);
    ChecksumList baseFolders;
    ChecksumList copyFolders;
    FolderList(result.baseFolderNames, baseFolders);
    FolderList(result.copyFolderNames, copyFolders);
    const ListComparison folders =
        CompareChecksumLists(baseFolders, copyFolders, caseSensitive, nullptr);
    // The findings name the folder strings, which stay where they are from here on.
    auto baseFolder = [&](int i) {
        return result.baseFolderNames[static_cast<std::size_t>(i)].c_str();
    };
    auto copyFolder = [&](int i) {
        return result.copyFolderNames[static_cast<std::size_t>(i)].c_str();
    };
    result.baseFolders = static_cast<int>(result.baseFolderNames.size());
    for (const auto& [from, to] : folders.renamed) {
        result.findings.push_back({.kind = ListedFindingKind::NameDiffers,
                                   .base = baseFolder(from),
                                   .copy = copyFolder(to)});
    }
    for (const int f : folders.missing) {
        result.findings.push_back(
            {.kind = ListedFindingKind::MissingFolder, .base = baseFolder(f)});
    }
    for (const int f : folders.extra) {
        result.findings.push_back({.kind = ListedFindingKind::ExtraFolder, .copy = copyFolder(f)});
    }
    result.missingFolders = static_cast<int>(folders.missing.size());
    result.extraFolders = static_cast<int>(folders.extra.size());

    const ListComparison files = CompareChecksumLists(b->files, c->files, caseSensitive, nullptr);
    auto basePath = [&](int i) { return b->files.Path(static_cast<std::size_t>(i)); };
    auto copyPath = [&](int i) { return c->files.Path(static_cast<std::size_t>(i)); };
    // Per base file: 'm'issing or 'c'hanged, with the copy file it pairs with.
    std::vector<char> state(b->files.Count(), 0);
    std::vector<int> partner(b->files.Count(), -1);
    for (const int f : files.missing) state[static_cast<std::size_t>(f)] = 'm';
    for (const auto& [from, to] : files.changed) {
        state[static_cast<std::size_t>(from)] = 'c';
        partner[static_cast<std::size_t>(from)] = to;
    }
    // A pair whose last names differ in spelling is named once; a folder renamed above it
    // was named with the folders.
    std::vector<int> renamedTo(b->files.Count(), -1);
    for (const auto& [from, to] : files.renamed) {
        if (std::strcmp(LastName(basePath(from)), LastName(copyPath(to))) != 0) {
            renamedTo[static_cast<std::size_t>(from)] = to;
        }
    }
    for (std::size_t f = 0; f < state.size(); ++f) {
        const int entry = static_cast<int>(f);
        const char* path = basePath(entry);
        if (renamedTo[f] >= 0) {
            result.findings.push_back({.kind = ListedFindingKind::NameDiffers,
                                       .base = path,
                                       .copy = copyPath(renamedTo[f])});
        }
        if (state[f] == 'm') {
            result.findings.push_back({.kind = ListedFindingKind::MissingFile, .base = path});
        } else if (state[f] == 'c') {
            const char* other = copyPath(partner[f]);
            const auto baseReason = b->unreadable.find(path);
            const auto copyReason = c->unreadable.find(other);
            if (baseReason != b->unreadable.end() || copyReason != c->unreadable.end()) {
                const bool baseFailed = baseReason != b->unreadable.end();
                result.findings.push_back(
                    {.kind = ListedFindingKind::UnreadableFile,
                     .base = path,
                     .copy = other,
                     .reason = (baseFailed ? baseReason : copyReason)->second.c_str(),
                     .baseFailed = baseFailed});
                ++result.unreadableFiles;
            } else {
                result.findings.push_back(
                    {.kind = ListedFindingKind::BadFile, .base = path, .copy = other});
            }
        }
    }
    for (std::size_t i = 0; i < files.extra.size(); ++i) {
        const char* path = copyPath(files.extra[i]);
        result.findings.push_back({.kind = ListedFindingKind::ExtraFile, .copy = path});
        if (files.movedFrom[i] >= 0) {
            result.findings.push_back({.kind = ListedFindingKind::MovedFile,
                                       .base = basePath(files.movedFrom[i]),
                                       .copy = path});
        }
    }
    const ListCounts counts = CountsOf(files, allowMoves);
    result.baseFiles = static_cast<int>(b->files.Count());
    result.missingFiles = counts.missing;
    result.extraFiles = counts.extra;
    result.badFiles = counts.changed;
    result.movedFiles = files.moved;
}
