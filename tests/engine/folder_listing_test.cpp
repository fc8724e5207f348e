// ListSubfolders and ListFiles: relative entries, the directory bit, work bytes, failures.
#include "folder_listing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "temp_tree.h"
#include "verify_state.h"

namespace {

using Names = std::vector<std::string>;

// The scratch entries, sorted: the listing keeps the order the OS delivers, which varies.
Names Sorted(const char (*entries)[kEntryCapacity], int count) {
    Names names(entries, entries + count);
    std::sort(names.begin(), names.end());
    return names;
}
Names ScratchFolders() {
    return Sorted(verifyState().scratchFolders.entry, verifyState().scratchFolderCount.load());
}
Names ScratchFiles() {
    return Sorted(verifyState().scratchFiles.entry, verifyState().scratchFileCount.load());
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
    ListFiles(root.c_str(), nullptr);
    EXPECT_EQ(ScratchFiles(), (Names{".hidden", "x.txt"}));
    ListFiles(root.c_str(), "A/C");
    EXPECT_EQ(ScratchFiles(), (Names{"A/C/in-c"}));
}

TEST(FolderListing, SumsWorkBytesCappedInQuickMode) {
    TempTree tree;
    tree.PatternFile("a", 3000);
    tree.PatternFile("b", 10000);
    tree.PatternFile("c", 25000);
    tree.File("empty", "");
    tree.Folder("sub");
    VerifyState& s = verifyState();
    s.quickCheck.store(1);
    EXPECT_EQ(ListFiles(tree.root().c_str(), nullptr), 23000.0);
    s.quickCheck.store(0);
    EXPECT_EQ(ListFiles(tree.root().c_str(), nullptr), 38000.0);
    EXPECT_EQ(s.scratchFileCount.load(), 4);
}

TEST(FolderListing, AFolderOfOnlyDotEntriesListsNothing) {
    TempTree tree;
    EXPECT_EQ(ListSubfolders(tree.root().c_str(), nullptr), 0);
    EXPECT_EQ(verifyState().scratchFolderCount.load(), 0);
    EXPECT_EQ(ListFiles(tree.root().c_str(), nullptr), 0.0);
    EXPECT_EQ(verifyState().scratchFileCount.load(), 0);
}

TEST(FolderListing, AFolderThatCannotBeSearchedRestartsTheCount) {
    TempTree tree;
    tree.Folder("A");
    tree.File("f", "1");
    ListSubfolders(tree.root().c_str(), nullptr);
    ListFiles(tree.root().c_str(), nullptr);
    EXPECT_EQ(ListSubfolders(tree.root().c_str(), "missing"), -1);
    EXPECT_EQ(verifyState().scratchFolderCount.load(), 0);
    EXPECT_EQ(ListFiles(tree.root().c_str(), "missing"), 0.0);
    EXPECT_EQ(verifyState().scratchFileCount.load(), 0);
    EXPECT_EQ(ListSubfolders("", nullptr), -1);
}

TEST(FolderListing, LinksAreListedAsWhatTheyPointTo) {
    TempTree tree;
    tree.Folder("real");
    tree.PatternFile("data", 700);
    tree.Link("to-folder", "real");
    tree.Link("to-file", "data");
    tree.Link("dangling", "nowhere");
    EXPECT_EQ(ListSubfolders(tree.root().c_str(), nullptr), 0);
    EXPECT_EQ(ScratchFolders(), (Names{"real", "to-folder"}));
    EXPECT_EQ(ListFiles(tree.root().c_str(), nullptr), 1400.0);
    EXPECT_EQ(ScratchFiles(), (Names{"dangling", "data", "to-file"}));
}

TEST(FolderListing, TheFileSystemRootGetsNoDoubledSeparator) {
    EXPECT_EQ(ListSubfolders("/", nullptr), 0);
    const Names folders = ScratchFolders();
    EXPECT_NE(std::find(folders.begin(), folders.end(), "tmp"), folders.end());
    for (const std::string& f : folders) EXPECT_EQ(f.find('/'), std::string::npos) << f;
}

TEST(FolderListing, AnEntryOverItsWidthIsRefusedWithItsFullPath) {
    TempTree tree;
    const std::string rel(200, 'r');
    const std::string name(100, 'n');
    tree.Folder(rel + "/" + name);
    EXPECT_EQ(ListSubfolders(tree.root().c_str(), rel.c_str()), kListTooLong);
    EXPECT_EQ(std::string(verifyState().tooLongPath), tree.root() + "/" + rel + "/" + name);
    tree.File(rel + "/" + std::string(60, 'f'), "");
    int result = 0;
    ListFiles(tree.root().c_str(), rel.c_str(), &result);
    EXPECT_EQ(result, kListTooLong);
}

}  // namespace
