// Random tree pairs checked against an independent model of a folder run: which lines, in which
// order (moves noted), and every counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "report_lines.h"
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
    if (!quick || x.size() != y.size()) return x == y;
    return x.compare(0, 10000, y, 0, 10000) == 0;
}

struct Model {
    std::vector<std::string> lines;
    int missingFolders = 0, extraFolders = 0, missingFiles = 0, extraFiles = 0, badFiles = 0;
};

// For every Base entry the Verify entry it pairs with, or -1: exactly equal names pair first,
// over the whole lists, then each Base entry left over takes the first Verify entry left over
// whose name is the same without regard to A-Z case.
std::vector<int> Pairing(const std::vector<std::string>& base,
                         const std::vector<std::string>& verify) {
    std::vector<int> partner(base.size(), -1);
    std::vector<bool> taken(verify.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t b = 0; b < base.size(); ++b) {
            for (std::size_t v = 0; partner[b] < 0 && v < verify.size(); ++v) {
                if (taken[v] || !(pass == 0 ? base[b] == verify[v] : SameName(base[b], verify[v])))
                    continue;
                taken[v] = true;
                partner[b] = static_cast<int>(v);
            }
        }
    }
    return partner;
}

// The note of a pair whose last names are spelled differently.
void NoteCase(Model& m, const std::string& verify, const std::string& b, const std::string& v) {
    if (fs::path(b).filename() != fs::path(v).filename()) {
        m.lines.push_back("NOTE: NAME DIFFERS IN CASE: " + verify + "/" + v);
    }
}

Model Expected(const std::string& base, const std::string& verify, bool quick) {
    Model m;
    const auto baseFolders = FoldersOf(base), verifyFolders = FoldersOf(verify);
    const std::vector<int> folderPartner = Pairing(baseFolders, verifyFolders);
    std::vector<bool> matched(verifyFolders.size());
    for (std::size_t b = 0; b < baseFolders.size(); ++b) {
        if (folderPartner[b] >= 0) {
            matched[static_cast<std::size_t>(folderPartner[b])] = true;
            NoteCase(m, verify, baseFolders[b],
                     verifyFolders[static_cast<std::size_t>(folderPartner[b])]);
        } else {
            ++m.missingFolders;
            m.lines.push_back("MISSING FOLDER: " + verify + "/" + baseFolders[b]);
        }
    }
    for (std::size_t v = 0; v < verifyFolders.size(); ++v) {
        if (!matched[v]) {
            ++m.extraFolders;
            m.lines.push_back("EXTRA FOLDER: " + verify + "/" + verifyFolders[v]);
        }
    }
    const auto baseFiles = FilesOf(base, baseFolders);
    const auto verifyFiles = FilesOf(verify, verifyFolders);
    const std::vector<int> filePartner = Pairing(baseFiles, verifyFiles);
    std::vector<bool> consumed(verifyFiles.size());
    for (std::size_t b = 0; b < baseFiles.size(); ++b) {
        if (filePartner[b] < 0) {
            ++m.missingFiles;
            m.lines.push_back("MISSING FILE: " + verify + "/" + baseFiles[b]);
            continue;
        }
        const std::string& v = verifyFiles[static_cast<std::size_t>(filePartner[b])];
        consumed[static_cast<std::size_t>(filePartner[b])] = true;
        NoteCase(m, verify, baseFiles[b], v);
        if (!SameBytes(base + "/" + baseFiles[b], verify + "/" + v, quick)) {
            ++m.badFiles;
            m.lines.push_back("BAD FILE: " + verify + "/" + v);
        }
    }
    // A missing file whose every byte an extra file holds moved there: by last name first,
    // then in list order, one to one.
    std::vector<std::string> missing;
    for (std::size_t b = 0; b < baseFiles.size(); ++b) {
        if (filePartner[b] < 0) missing.push_back(baseFiles[b]);
    }
    std::vector<int> movedFrom(verifyFiles.size(), -1);
    std::vector<bool> moved(missing.size());
    for (int pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < missing.size(); ++i) {
            for (std::size_t v = 0; !moved[i] && v < verifyFiles.size(); ++v) {
                if (consumed[v] || movedFrom[v] >= 0) continue;
                if (pass == 0 &&
                    fs::path(missing[i]).filename() != fs::path(verifyFiles[v]).filename()) {
                    continue;
                }
                if (!SameBytes(base + "/" + missing[i], verify + "/" + verifyFiles[v], false)) {
                    continue;
                }
                moved[i] = true;
                movedFrom[v] = static_cast<int>(i);
            }
        }
    }
    for (std::size_t v = 0; v < verifyFiles.size(); ++v) {
        if (!consumed[v]) {
            ++m.extraFiles;
            m.lines.push_back("EXTRA FILE: " + verify + "/" + verifyFiles[v]);
            if (movedFrom[v] >= 0) {
                m.lines.push_back("NOTE: MOVED FILE: " + verify + "/" + verifyFiles[v] + " FROM " +
                                  verify + "/" + missing[static_cast<std::size_t>(movedFrom[v])]);
            }
        }
    }
    return m;
}

// ---- Random pairs: a Base tree and a Verify copy with random differences.

long RandomSize(std::mt19937& rng) {
    static const long kSizes[] = {0, 1, 9999, 10000, 10001, 262143, 262144, 262145, 600000};
    return rng() % 3 == 0 ? static_cast<long>(rng() % 3000) : kSizes[rng() % std::size(kSizes)];
}

// The same name with its first letter in the other case: f3 and F3.
fs::path CaseTwin(const fs::path& path) {
    std::string name = path.filename().string();
    name[0] = static_cast<char>(name[0] ^ 0x20);
    return path.parent_path() / name;
}

// A pair of up to `maxFolders` - 1 folders below the root and `maxFiles` - 1 files.
void MakePair(TempTree& tree, std::mt19937& rng, int maxFolders = 6, int maxFiles = 12) {
    // Some folders and files get a case twin beside them (d3 and D3, f5 and F5), as a
    // case-sensitive file system allows.
    std::vector<std::string> folders = {""};
    const int folderCount = static_cast<int>(rng() % static_cast<unsigned>(maxFolders));
    for (int i = 0; i < folderCount; ++i) {
        const std::string parent = folders[rng() % folders.size()];
        const std::string prefix = parent.empty() ? "" : parent + "/";
        folders.push_back(prefix + "d" + std::to_string(i));
        if (rng() % 4 == 0) folders.push_back(prefix + "D" + std::to_string(i));
    }
    for (const std::string& f : folders) tree.Folder("base/" + f);
    for (int i = 0, n = static_cast<int>(rng() % static_cast<unsigned>(maxFiles)); i < n; ++i) {
        const std::string& folder = folders[rng() % folders.size()];
        const std::string path = "base/" + (folder.empty() ? "" : folder + "/");
        tree.PatternFile(path + "f" + std::to_string(i), RandomSize(rng));
        if (rng() % 4 == 0) {
            tree.PatternFile(path + "F" + std::to_string(i), RandomSize(rng),
                             rng() % 2 == 0 ? 0 : -1);
        }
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
            case 4:  // a case-only rename, over the twin if there is one
                fs::rename(file, CaseTwin(file));
                break;
            case 5:
                tree.File(fs::relative(file, tree.root()).string() + "x", "extra");
                break;
            case 6:  // a case twin that the Base side does not have
                if (!fs::exists(CaseTwin(file))) {
                    tree.PatternFile(fs::relative(CaseTwin(file), tree.root()).string(),
                                     RandomSize(rng));
                }
                break;
            default:
                break;
        }
    }
    if (!dirs.empty() && rng() % 3 == 0) {
        const fs::path& dir = dirs[rng() % dirs.size()];
        if (!fs::exists(CaseTwin(dir))) fs::rename(dir, CaseTwin(dir));
    } else if (!dirs.empty() && rng() % 3 == 0) {
        fs::remove_all(dirs[rng() % dirs.size()]);
    }
    if (rng() % 3 == 0) tree.Folder("verify/new" + std::to_string(rng() % 9) + "/inner");
}

// Under Wine every file a round makes is a call to the Wine server: a quarter of the rounds
// there, the first of the same sequence.
#ifdef _WIN32
constexpr int kRounds = 20;
#else
constexpr int kRounds = 80;
#endif

// The run once with the pool's pairs read in batches where the platform can, and once with
// every pair compared on its own (QORIN_NO_IO_URING=1): the two reports are the same, line for
// line, reasons included.
RunResult VerifyBothWays(const std::string& base, const std::string& verify, bool quick) {
    const RunResult batched = Verify(base, verify, {.quick = quick});
#ifdef _WIN32
    return batched;
#else
    setenv("QORIN_NO_IO_URING", "1", 1);
    const RunResult unbatched = Verify(base, verify, {.quick = quick});
    unsetenv("QORIN_NO_IO_URING");
    EXPECT_EQ(batched.lines, unbatched.lines);
    EXPECT_EQ(batched.reasons, unbatched.reasons);
    EXPECT_EQ(batched.bytesCompared, unbatched.bytesCompared);
    return batched;
#endif
}

// Checks a run of the pair in `tree` against the model, on one thread (everything in its turn)
// and on many (folders listed and pairs compared at once): the same lines in the same order.
void ExpectModelReport(const TempTree& tree, bool quick, const std::string& what) {
    const std::string base = tree.Path("base"), verify = tree.Path("verify");
    const Model m = Expected(base, verify, quick);
    for (const int threads : {1, 16}) {
        SCOPED_TRACE(what + ", " + std::to_string(threads) + " threads");
        verifyState().runThreads.store(threads);
        const RunResult r = VerifyBothWays(base, verify, quick);
        verifyState().runThreads.store(0);
        ASSERT_EQ(r.outcome, RunOutcome::Completed) << r.report;
        const std::vector<std::string> problems = ProblemLines(r);
        std::vector<std::string> expected = m.lines;
        if (quick) expected.push_back(report::kQuickCheck);  // a quick check says so, last
        ASSERT_EQ(problems, expected);
        EXPECT_EQ(r.missingFolders, m.missingFolders);
        EXPECT_EQ(r.extraFolders, m.extraFolders);
        EXPECT_EQ(r.missingFiles, m.missingFiles);
        EXPECT_EQ(r.extraFiles, m.extraFiles);
        EXPECT_EQ(r.badFiles, m.badFiles);
        EXPECT_EQ(r.totalErrors,
                  m.missingFolders + m.extraFolders + m.missingFiles + m.extraFiles + m.badFiles);
    }
}

TEST(RandomTrees, TheEngineReportsWhatTheModelExpects) {
    std::mt19937 rng(4242);
    for (int round = 0; round < kRounds; ++round) {
        TempTree tree;
        MakePair(tree, rng);
        ExpectModelReport(tree, round % 4 == 3, "round " + std::to_string(round));
    }
}

// Trees of hundreds of folders, more than one window of folders listed at once on each side,
// with few enough files that every problem line fits in the report.
TEST(RandomTrees, ManyFoldersListedAtOnceReportWhatTheModelExpects) {
    std::mt19937 rng(2727);
    for (int round = 0; round < 3; ++round) {
        TempTree tree;
        MakePair(tree, rng, 400, 80);
        ExpectModelReport(tree, false, "round " + std::to_string(round));
    }
}

}  // namespace
