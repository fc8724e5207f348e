// Random tree pairs checked against an independent model of a folder run: which lines, in which
// order, and every counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "run_helper.h"
#include "temp_tree.h"

namespace fs = std::filesystem;

namespace {

// ---- The model: a plain reading of what a run reports, written independently of the engine.

bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

// Entries in the order the OS lists them, the same order a folder search delivers.
std::vector<std::string> Listed(const std::string& root, const std::string& rel, bool folders) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(rel.empty() ? root : root + "/" + rel)) {
        if (e.is_directory() != folders) continue;
        const std::string name = e.path().filename().string();
        out.push_back(rel.empty() ? name : rel + "/" + name);
    }
    return out;
}

std::vector<std::string> FoldersOf(const std::string& root) {
    std::vector<std::string> all = Listed(root, "", true);
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::vector<std::string> below = Listed(root, all[i], true);
        all.insert(all.end(), below.begin(), below.end());
    }
    return all;
}

std::vector<std::string> FilesOf(const std::string& root, const std::vector<std::string>& folders) {
    std::vector<std::string> all = Listed(root, "", false);
    for (const std::string& folder : folders) {
        const std::vector<std::string> in = Listed(root, folder, false);
        all.insert(all.end(), in.begin(), in.end());
    }
    return all;
}

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool SameBytes(const std::string& a, const std::string& b, bool quick) {
    const std::string x = Contents(a), y = Contents(b);
    if (!quick) return x == y;
    const std::size_t n = std::min<std::size_t>(x.size(), 10000);
    return n == std::min<std::size_t>(y.size(), 10000) && x.compare(0, n, y, 0, n) == 0;
}

struct Model {
    std::vector<std::string> lines;
    int missingFolders = 0, extraFolders = 0, missingFiles = 0, extraFiles = 0, badFiles = 0;
};

Model Expected(const std::string& base, const std::string& verify, bool quick) {
    Model m;
    const auto baseFolders = FoldersOf(base), verifyFolders = FoldersOf(verify);
    std::vector<bool> matched(verifyFolders.size());
    for (const auto& b : baseFolders) {
        bool found = false;
        for (std::size_t v = 0; v < verifyFolders.size(); ++v) {
            if (SameName(b, verifyFolders[v])) matched[v] = found = true;
        }
        if (!found) {
            ++m.missingFolders;
            m.lines.push_back("MISSING FOLDER: " + verify + "/" + b);
        }
    }
    for (std::size_t v = 0; v < verifyFolders.size(); ++v) {
        if (!matched[v]) {
            ++m.extraFolders;
            m.lines.push_back("EXTRA FOLDER: " + verify + "/" + verifyFolders[v]);
        }
    }
    const auto baseFiles = FilesOf(base, baseFolders);
    auto verifyFiles = FilesOf(verify, verifyFolders);
    for (const auto& b : baseFiles) {
        bool found = false;
        for (auto& v : verifyFiles) {
            if (v.empty() || !SameName(b, v)) continue;
            found = true;
            if (!SameBytes(base + "/" + b, verify + "/" + v, quick)) {
                ++m.badFiles;
                m.lines.push_back("BAD FILE: " + verify + "/" + b);
            }
            v.clear();
        }
        if (!found) {
            ++m.missingFiles;
            m.lines.push_back("MISSING FILE: " + verify + "/" + b);
        }
    }
    for (const auto& v : verifyFiles) {
        if (!v.empty()) {
            ++m.extraFiles;
            m.lines.push_back("EXTRA FILE: " + verify + "/" + v);
        }
    }
    return m;
}

// ---- Random pairs: a Base tree and a Verify copy with random differences.

long RandomSize(std::mt19937& rng) {
    static const long kSizes[] = {0, 1, 9999, 10000, 10001, 262143, 262144, 262145, 600000};
    return rng() % 3 == 0 ? static_cast<long>(rng() % 3000) : kSizes[rng() % std::size(kSizes)];
}

void MakePair(TempTree& tree, std::mt19937& rng) {
    std::vector<std::string> folders = {""};
    const int folderCount = static_cast<int>(rng() % 6);
    for (int i = 0; i < folderCount; ++i) {
        const std::string& parent = folders[rng() % folders.size()];
        folders.push_back((parent.empty() ? "" : parent + "/") + "d" + std::to_string(i));
    }
    for (const std::string& f : folders) tree.Folder("base/" + f);
    for (int i = 0, n = static_cast<int>(rng() % 12); i < n; ++i) {
        const std::string& folder = folders[rng() % folders.size()];
        tree.PatternFile("base/" + (folder.empty() ? "" : folder + "/") + "f" + std::to_string(i),
                         RandomSize(rng));
    }
    fs::copy(tree.Path("base"), tree.Path("verify"), fs::copy_options::recursive);

    std::vector<fs::path> files, dirs;
    for (const auto& e : fs::recursive_directory_iterator(tree.Path("verify"))) {
        (e.is_directory() ? dirs : files).push_back(e.path());
    }
    for (const fs::path& file : files) {
        const long size = static_cast<long>(fs::file_size(file));
        switch (rng() % 12) {
            case 0:
                if (size > 0)
                    tree.File(fs::relative(file, tree.root()).string(),
                              PatternBytes(size, static_cast<long>(rng() % size)));
                break;
            case 1:
                fs::resize_file(file, size / 2);
                break;
            case 2:
                fs::resize_file(file, size + 1 + static_cast<long>(rng() % 60000));
                break;
            case 3:
                fs::remove(file);
                break;
            case 4:
                fs::rename(file, file.parent_path() / ("F" + file.filename().string().substr(1)));
                break;
            case 5:
                tree.File(fs::relative(file, tree.root()).string() + "x", "extra");
                break;
            default:
                break;
        }
    }
    if (!dirs.empty() && rng() % 3 == 0) {
        const fs::path& dir = dirs[rng() % dirs.size()];
        fs::rename(dir, dir.parent_path() / ("D" + dir.filename().string().substr(1)));
    } else if (!dirs.empty() && rng() % 3 == 0) {
        fs::remove_all(dirs[rng() % dirs.size()]);
    }
    if (rng() % 3 == 0) tree.Folder("verify/new" + std::to_string(rng() % 9) + "/inner");
}

TEST(RandomTrees, TheEngineReportsWhatTheModelExpects) {
    std::mt19937 rng(4242);
    for (int round = 0; round < 60; ++round) {
        TempTree tree;
        MakePair(tree, rng);
        const bool quick = round % 4 == 3;
        const std::string base = tree.Path("base"), verify = tree.Path("verify");
        const Model m = Expected(base, verify, quick);
        const RunResult r = Verify(base, verify, {.quick = quick});
        ASSERT_EQ(r.outcome, RunOutcome::Completed) << r.report;
        const std::vector<std::string> problems(r.lines.begin() + 1, r.lines.end() - 1);
        ASSERT_EQ(problems, m.lines) << "round " << round;
        EXPECT_EQ(r.missingFolders, m.missingFolders);
        EXPECT_EQ(r.extraFolders, m.extraFolders);
        EXPECT_EQ(r.missingFiles, m.missingFiles);
        EXPECT_EQ(r.extraFiles, m.extraFiles);
        EXPECT_EQ(r.badFiles, m.badFiles);
        EXPECT_EQ(r.totalErrors,
                  m.missingFolders + m.extraFolders + m.missingFiles + m.extraFiles + m.badFiles);
    }
}

}  // namespace
