// The file-system services on Windows: UTF-8 names through the W functions, long paths, the
// "." and ".." of every folder search, reparse points and unbuffered reads.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "canonical_path.h"
#include "file_system.h"
#include "input_file.h"
#include "run_helper.h"
#include "storage_device.h"
#include "temp_tree.h"

using platform::CanonicalPath;
using platform::EntryKind;
using platform::FileSizeAt;
using platform::FolderEntry;
using platform::FolderSearch;
using platform::InputFile;
using platform::kDeviceAlignment;
using platform::PathStatus;
using platform::QueryPathStatus;
using platform::ReadSource;
using platform::StorageDevice;
using platform::StorageDeviceOf;

namespace {

using Lines = std::vector<std::string>;

// The names of one folder search, "." and ".." included.
std::set<std::string> Listed(const std::string& folder) {
    std::set<std::string> names;
    FolderEntry entry;
    FolderSearch search((folder + "\\*").c_str(), &entry);
    if (!search.IsOpen()) return {"(cannot search)"};
    do {
        names.insert(entry.name);
    } while (search.Next(&entry));
    return names;
}

const std::string kUnicode =
    "\xC3\x9Cn\xC3\xAF"
    "c\xC3\xB8"
    "d\xC3\xA9";                                                   // Ünïcødé
const std::string kKanji = "\xE6\xBC\xA2\xE5\xAD\x97";             // 漢字
const std::string kFile = "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.txt";  // файл.txt

TEST(Win32FileSystem, ListsNamesInUtf8) {
    TempTree tree;
    tree.Folder(kUnicode + "/" + kKanji);
    tree.File(kFile, "x");
    EXPECT_EQ(Listed(tree.root()), (std::set<std::string>{".", "..", kUnicode, kFile}));
    EXPECT_EQ(Listed(tree.Path(kUnicode)), (std::set<std::string>{".", "..", kKanji}));
    EXPECT_EQ(QueryPathStatus(tree.Path(kUnicode).c_str()), PathStatus::Folder);
    EXPECT_EQ(FileSizeAt(tree.Path(kFile).c_str()), 1u);
}

// The root as a Windows user types it, with '\\' between names.
std::string Backslashed(std::string path) {
    for (char& c : path) c = c == '/' ? '\\' : c;
    return path;
}

// The report as written, separators included (RunResult::lines shows '\\' as '/').
std::string ReportLine(const RunResult& r, std::size_t index) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < index; ++i) at = r.report.find("\r\n", at) + 2;
    return r.report.substr(at, r.report.find("\r\n", at) - at);
}

TEST(Win32FileSystem, ReportLinesUseBackslashes) {
    TempTree tree;
    tree.File("base/" + kUnicode + "/" + kFile, "one");
    tree.File("verify/" + kUnicode + "/" + kFile, "two");
    const std::string verify = Backslashed(tree.Path("verify"));
    const RunResult r = Verify(Backslashed(tree.Path("base")), verify);
    ASSERT_EQ(r.lines.size(), 3u) << r.report;
    EXPECT_EQ(ReportLine(r, 1), "BAD FILE: " + verify + "\\" + kUnicode + "\\" + kFile);
}

TEST(Win32FileSystem, PathsLongerThanMaxPathAreListedAndRead) {
    TempTree tree;
    // Three folders of 75 characters below the temporary folder: the files lie more than 260
    // characters deep, while each entry stays within the 255 characters of the engine's lists.
    std::string rel;
    for (char c : {'a', 'b', 'c'}) rel += std::string(75, c) + "/";
    for (const char* side : {"base", "verify"}) {
        tree.File(std::string(side) + "/" + rel + "same.bin", "same bytes");
        tree.File(std::string(side) + "/" + rel + "other.bin", side);
    }
    const std::string deep = Backslashed(tree.Path("verify/" + rel + "same.bin"));
    ASSERT_GT(deep.size(), 260u);
    EXPECT_EQ(QueryPathStatus(deep.c_str()), PathStatus::File);
    EXPECT_EQ(FileSizeAt(deep.c_str()), 10u);
    InputFile file;
    ASSERT_TRUE(file.Open(deep.c_str()));
    char bytes[16];
    EXPECT_EQ(file.Read(bytes, sizeof bytes), 10u);

    const std::string verify = tree.Path("verify");
    const RunResult r = Verify(Backslashed(tree.Path("base")), Backslashed(verify));
    EXPECT_EQ(r.lines,
              (Lines{"Begin Verify - (TIME) .....", "BAD FILE: " + verify + "/" + rel + "other.bin",
                     "VERIFICATION COMPLETE - (TIME) ....."}));
    EXPECT_EQ(r.filesVerified, 2);
}

TEST(Win32FileSystem, EveryFolderSearchStartsWithDotAndDotDot) {
    // Windows gives no "." and ".." at a drive's root; the engine's searches always get them.
    FolderEntry entry;
    FolderSearch search("C:\\*", &entry);
    ASSERT_TRUE(search.IsOpen());
    EXPECT_STREQ(entry.name, ".");
    ASSERT_TRUE(search.Next(&entry));
    EXPECT_STREQ(entry.name, "..");
    int dots = 0;
    while (search.Next(&entry)) dots += entry.name[0] == '.' && entry.name[1] == '\0';
    EXPECT_EQ(dots, 0) << "a second \".\" was delivered";
    EXPECT_EQ(QueryPathStatus("C:\\"), PathStatus::Folder);
}

TEST(Win32FileSystem, MissingPathsAndBadNamesCannotBeReached) {
    TempTree tree;
    EXPECT_EQ(QueryPathStatus((tree.root() + "\\none").c_str()), PathStatus::Unreachable);
    EXPECT_EQ(QueryPathStatus(""), PathStatus::Unreachable);
    EXPECT_EQ(QueryPathStatus("\xC3"), PathStatus::Unreachable) << "not UTF-8";
    FolderEntry entry;
    EXPECT_FALSE(FolderSearch((tree.root() + "\\none\\*").c_str(), &entry).IsOpen());
    InputFile file;
    EXPECT_FALSE(file.Open(tree.root().c_str())) << "a folder is not a file to read";
}

TEST(Win32FileSystem, SymbolicLinksAreFollowed) {
    TempTree tree;
    tree.File("target/inner.txt", "inner");
    tree.File("file.txt", "12345");
    if (!tree.Link("folder-link", "target") || !tree.Link("file-link", "file.txt") ||
        !tree.Link("dangling", "gone")) {
        GTEST_SKIP() << "symbolic links cannot be made here";
    }
    FolderEntry entry;
    FolderSearch search((tree.root() + "\\*").c_str(), &entry);
    ASSERT_TRUE(search.IsOpen());
    std::set<std::string> folders, files;
    do {
        const std::string name = entry.name;
        if (entry.kind == EntryKind::Folder) {
            folders.insert(name);
        } else {
            files.insert(name + ":" + std::to_string(entry.size));
        }
    } while (search.Next(&entry));
    EXPECT_EQ(folders, (std::set<std::string>{".", "..", "target", "folder-link"}));
    EXPECT_EQ(files, (std::set<std::string>{"file.txt:5", "file-link:5", "dangling:0"}));
    EXPECT_EQ(QueryPathStatus(tree.Path("dangling").c_str()), PathStatus::Unreachable);
}

TEST(Win32FileSystem, DeviceReadsTakeWholeSectorsAndEndShort) {
    TempTree tree;
    tree.PatternFile("data.bin", 3 * 4096 + 100);
    const std::string path = tree.Path("data.bin");
    alignas(kDeviceAlignment) static char block[4 * kDeviceAlignment];

    InputFile aligned;
    ASSERT_TRUE(aligned.Open(path.c_str(), ReadSource::Device));
    EXPECT_EQ(aligned.Read(block, sizeof block), 3 * 4096 + 100u);
    EXPECT_TRUE(aligned.AtEnd());
    EXPECT_FALSE(aligned.Failed());
    EXPECT_EQ(std::string(block, 3 * 4096 + 100), PatternBytes(3 * 4096 + 100));

    // A buffer Windows would refuse fails here too, where it is read unbuffered.
    InputFile misaligned;
    ASSERT_TRUE(misaligned.Open(path.c_str(), ReadSource::Device));
    if (misaligned.ReadThroughCache()) GTEST_SKIP() << "the volume takes no unbuffered reads";
    EXPECT_EQ(misaligned.Read(block + 1, kDeviceAlignment), 0u);
    EXPECT_TRUE(misaligned.Failed());
}

TEST(Win32FileSystem, AFileLiesOnTheDiskOfItsVolume) {
    TempTree tree;
    tree.File("here.txt", "x");
    const StorageDevice file = StorageDeviceOf(tree.Path("here.txt").c_str());
    EXPECT_NE(file.disk, 0u);
    EXPECT_EQ(file.disk, StorageDeviceOf(tree.root().c_str()).disk);
    EXPECT_EQ(StorageDeviceOf("C:\\no\\such\\path").disk, 0u);
}

TEST(Win32FileSystem, CanonicalPathsResolveDotsInTheDriveForm) {
    TempTree tree;
    tree.File(kUnicode + "/" + kFile, "x");
    char direct[1024];
    char dotted[1024];
    ASSERT_TRUE(CanonicalPath(tree.Path(kUnicode + "/" + kFile).c_str(), direct, sizeof direct));
    ASSERT_TRUE(CanonicalPath(tree.Path(kUnicode + "/./../" + kUnicode + "/" + kFile).c_str(),
                              dotted, sizeof dotted));
    EXPECT_STREQ(direct, dotted);
    EXPECT_EQ(std::string(direct).rfind("C:\\", 0), 0u) << direct;
    EXPECT_EQ(std::string(direct).find('/'), std::string::npos) << direct;
    EXPECT_FALSE(CanonicalPath(tree.Path("none").c_str(), direct, sizeof direct));
}

}  // namespace
