// ListSubfolders and ListFiles: relative entries, the directory bit, work bytes, failures.
#include "folder_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

#include "file_system.h"
#include "temp_tree.h"
#include "verify_state.h"

using platform::kMaxPathBytes;
using platform::kPathSeparator;

namespace {

using Names = std::vector<std::string>;

// A path the engine formed, with '/' for the separator, as the expectations are written.
std::string Slashed(std::string path) {
    std::replace(path.begin(), path.end(), kPathSeparator, '/');
    return path;
}

// The entries of a list, sorted: the listing keeps the order the OS delivers, which varies.
Names Sorted(const PathList& list) {
    Names names;
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_EQ(list.Length(i), std::string(list[i]).size());
        names.push_back(Slashed(list[i]));
    }
    std::sort(names.begin(), names.end());
    return names;
}
// The listing of the folder listed last, as one thread of a tree's collection lists it, for a
// run with no option set.
FolderListing lastListing;
const RunRequest kPlainRun{};

int ListSubfolders(const char* root, const char* rel) {
    return ListFolder(kPlainRun, OwnTree::Base, root, rel, nullptr, -1, lastListing);
}
Names ScratchFolders() { return Sorted(lastListing.folders); }

// Lists one folder with its files and their work bytes, as the side a run reads is listed.
struct Listed {
    int result;
    Names files;
    double work;
    int problem;  // 0, or the problem noted with the files
};

Listed ListWithFiles(const std::string& root, const char* rel, bool quick = false) {
    Listed listed;
    listed.result =
        ListFolder(kPlainRun, OwnTree::Base, root.c_str(), rel, nullptr, -1, lastListing);
    listed.files = Sorted(lastListing.files);
    listed.problem = lastListing.fileProblem;
    EXPECT_EQ(lastListing.regular.size(), static_cast<std::size_t>(lastListing.files.Count()));
    listed.work = FilesWork({.quickCheck = quick}, root.c_str(), rel, lastListing.files, 2);
    return listed;
}

TEST(FolderListing, ListsSubfoldersAndFilesRelativeToTheRoot) {
    TempTree tree;
    tree.Folder("A/C/D");
    tree.Folder("B");
    tree.File("x.txt", "x");
    tree.File(".hidden", "");
    tree.File("A/C/in-c", "c");
    const std::string root = tree.root();
    EXPECT_EQ(ListSubfolders(root.c_str(), nullptr), 0);
    EXPECT_EQ(ScratchFolders(), (Names{"A", "B"}));
    EXPECT_EQ(ListSubfolders(root.c_str(), "A"), 0);
    EXPECT_EQ(ScratchFolders(), (Names{"A/C"}));
    EXPECT_EQ(ListSubfolders(root.c_str(), "A/C"), 0);
    EXPECT_EQ(ScratchFolders(), (Names{"A/C/D"}));
    EXPECT_EQ(ListWithFiles(root, nullptr).files, (Names{".hidden", "x.txt"}));
    EXPECT_EQ(ScratchFolders(), (Names{"A", "B"}));  // the same pass lists the subfolders
    EXPECT_EQ(ListWithFiles(root, "A/C").files, (Names{"A/C/in-c"}));
}

TEST(FolderListing, SumsWorkBytesCappedInQuickMode) {
    TempTree tree;
    tree.PatternFile("a", 3000);
    tree.PatternFile("b", 10000);
    tree.PatternFile("c", 25000);
    tree.File("empty", "");
    tree.Folder("sub");
    EXPECT_EQ(ListWithFiles(tree.root(), nullptr, true).work, 23000.0);
    const Listed listed = ListWithFiles(tree.root(), nullptr);
    EXPECT_EQ(listed.work, 38000.0);
    EXPECT_EQ(listed.files.size(), 4u);
}

// Sizes of a folder of many files asked for on several threads add up to the same work.
TEST(FolderListing, TheWorkOfManyFilesIsTheSameOnOneThreadAndOnMany) {
    TempTree tree;
    constexpr int kFiles = 9000;  // more than one thread's share
    double expected = 0.0;
    for (int i = 0; i < kFiles; ++i) {
        tree.File("f" + std::to_string(i), std::string(static_cast<std::size_t>(i % 7), 'x'));
        expected += static_cast<double>(i % 7);
    }
    ASSERT_EQ(ListFolder(kPlainRun, OwnTree::Base, tree.root().c_str(), nullptr, nullptr, -1,
                         lastListing),
              0);
    ASSERT_EQ(lastListing.files.Count(), kFiles);
    for (const int threads : {1, 4}) {
        EXPECT_EQ(FilesWork(kPlainRun, tree.root().c_str(), nullptr, lastListing.files, threads),
                  expected)
            << threads;
    }
}

TEST(FolderListing, AFolderOfOnlyDotEntriesListsNothing) {
    TempTree tree;
    EXPECT_EQ(ListSubfolders(tree.root().c_str(), nullptr), 0);
    EXPECT_EQ(lastListing.folders.Count(), 0);
    const Listed listed = ListWithFiles(tree.root(), nullptr);
    EXPECT_EQ(listed.work, 0.0);
    EXPECT_TRUE(listed.files.empty());
}

TEST(FolderListing, AFolderThatCannotBeSearchedRestartsTheCount) {
    TempTree tree;
    tree.Folder("A");
    tree.File("f", "1");
    ListSubfolders(tree.root().c_str(), nullptr);
    EXPECT_EQ(ListSubfolders(tree.root().c_str(), "missing"), -1);
    EXPECT_EQ(lastListing.folders.Count(), 0);
    const Listed listed = ListWithFiles(tree.root(), "missing");
    EXPECT_EQ(listed.result, -1);
    EXPECT_TRUE(listed.files.empty());
    EXPECT_EQ(ListSubfolders("", nullptr), -1);
}

TEST(FolderListing, LinksAreListedAsWhatTheyPointTo) {
    TempTree tree;
    tree.Folder("real");
    tree.PatternFile("data", 700);
    if (!tree.Link("to-folder", "real")) GTEST_SKIP() << "symbolic links cannot be made here";
    tree.Link("to-file", "data");
    tree.Link("dangling", "nowhere");
    EXPECT_EQ(ListSubfolders(tree.root().c_str(), nullptr), 0);
    EXPECT_EQ(ScratchFolders(), (Names{"real", "to-folder"}));
    const Listed listed = ListWithFiles(tree.root(), nullptr);
    EXPECT_EQ(listed.work, 1400.0);
    EXPECT_EQ(listed.files, (Names{"dangling", "data", "to-file"}));
}

TEST(FolderListing, TheFileSystemRootGetsNoDoubledSeparator) {
#ifdef _WIN32
    const char* root = "C:\\";
    const std::string known = "windows";  // "Windows" on Windows itself
#else
    const char* root = "/";
    const std::string known = "tmp";
#endif
    EXPECT_EQ(ListSubfolders(root, nullptr), 0);
    bool found = false;
    for (std::string f : ScratchFolders()) {
        EXPECT_EQ(f.find(kPathSeparator), std::string::npos) << f;
        for (char& c : f) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        found = found || f == known;
    }
    EXPECT_TRUE(found) << known;
}

// A relative folder of `length` bytes or a little more: names of 200 bytes and a short last one.
// Makes a fixture at the platform's path limit; false where the file system below cannot hold
// it: Wine keeps a Windows path within the host's PATH_MAX, its prefix included.
template <typename Make>
bool MadeDeep(Make make) {
    try {
        make();
        return true;
    } catch (const std::runtime_error&) {
        if (kPathSeparator == '/') throw;
        return false;
    }
}
const char* const kTooDeep = "the file system below cannot hold a path this long";

std::string LongRelative(std::size_t length) {
    std::string rel;
    while (rel.size() + 201 <= length) {
        if (!rel.empty()) rel += '/';
        rel.append(200, 'r');
    }
    if (!rel.empty()) rel += '/';
    rel.append(length - rel.size(), 's');
    return rel;
}

TEST(FolderListing, EntriesAsLongAsThePlatformNamesAreListedWhole) {
    TempTree tree;
    // Root and entry together at exactly the longest path the platform can name.
    const std::size_t room = kMaxPathBytes - tree.root().size() - 1;
    const std::string rel = LongRelative(room - 1 - 10);
    const std::string file(10, 'f');
    if (!MadeDeep([&] { tree.File(rel + "/" + file, "x"); })) GTEST_SKIP() << kTooDeep;
    const Listed listed = ListWithFiles(tree.root(), rel.c_str());
    EXPECT_EQ(listed.result, 0);
    EXPECT_EQ(listed.problem, 0);
    ASSERT_EQ(listed.files, (Names{rel + "/" + file}));
    EXPECT_EQ(tree.root().size() + 1 + listed.files[0].size(), std::size_t{kMaxPathBytes});
    EXPECT_EQ(listed.work, 1.0);
}

TEST(FolderListing, AnEntryBeyondThePlatformsPathLimitIsRefusedWithItsFullPath) {
    TempTree tree;
    const std::size_t room = kMaxPathBytes - tree.root().size() - 1;
    const std::string rel = LongRelative(room - 1 - 10);
    const std::string name(11, 'n');  // one byte over
    if (!MadeDeep([&] { tree.Folder(rel + "/" + name); })) GTEST_SKIP() << kTooDeep;
    EXPECT_EQ(ListSubfolders(tree.root().c_str(), rel.c_str()), kListTooLong);
    EXPECT_EQ(Slashed(lastListing.tooLongPath), tree.root() + "/" + rel + "/" + name);
    // A file that does not fit is noted for the run; its folder itself is still listed.
    TempTree files;
    const std::string file(11 + tree.root().size() - files.root().size(), 'f');
    files.File(rel + "/" + file, "");
    files.File(rel + "/short", "");
    const Listed listed = ListWithFiles(files.root(), rel.c_str());
    EXPECT_EQ(listed.result, 0);
    EXPECT_EQ(listed.problem, kListTooLong);
    EXPECT_EQ(Slashed(lastListing.longPath), files.root() + "/" + rel + "/" + file);
}

}  // namespace
