// The attributes a run compares beside the data where only Windows keeps them: the read-only,
// hidden, system and archive attributes, and the alternate data streams. Elsewhere their names
// are refused.
#include "metadata_compare.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cstring>
#include <string>
#include <vector>

#include "file_metadata.h"
#include "run_helper.h"
#include "temp_tree.h"

namespace {

using Lines = std::vector<std::string>;

TEST(MetadataChoice, TheWindowsAttributesAreNamedOnlyThere) {
#ifdef _WIN32
    EXPECT_EQ(MetadataChoiceOf("attributes"), unsigned{kMetadataAttributes});
    EXPECT_EQ(MetadataChoiceOf("mode,streams"), unsigned{kMetadataMode | kMetadataStreams});
#else
    EXPECT_EQ(MetadataChoiceOf("attributes"), 0u);
    EXPECT_EQ(MetadataChoiceOf("mode,streams"), 0u);
#endif
}

// With metadata compared the Base files' sizes come from the status calls the comparison of
// metadata makes: the run's work is the same as without, missing files and folders included.
TEST(MetadataRun, CountsTheSameWorkAsARunWithoutIt) {
    TempTree tree;
    WriteSide(tree, "base",
              {{"a.txt", std::string(1000, 'a')},
               {"d/", ""},
               {"d/b.bin", std::string(70000, 'b')},
               {"d/gone.txt", std::string(333, 'g')},
               {"lost/", ""},
               {"lost/c.txt", std::string(5, 'c')}});
    WriteSide(tree, "copy",
              {{"a.txt", std::string(1000, 'a')},
               {"d/", ""},
               {"d/b.bin", std::string(70000, 'x')},
               {"d/extra.txt", "e"}});
    const RunResult plain = Verify(tree.Path("base"), tree.Path("copy"));
    const RunResult compared =
        Verify(tree.Path("base"), tree.Path("copy"), {.metadata = kDefaultMetadata});
    EXPECT_EQ(plain.totalBytes, 1000.0 + 70000 + 333 + 5);
    EXPECT_EQ(compared.totalBytes, plain.totalBytes);
    EXPECT_EQ(compared.workEstimate, plain.workEstimate);
    EXPECT_EQ(compared.badFiles, plain.badFiles);
    EXPECT_EQ(compared.missingFiles, 2);
}

#ifdef _WIN32

std::wstring Wide(const std::string& path) {
    std::wstring wide;
    for (const char c : path) wide += static_cast<wchar_t>(c == '/' ? '\\' : c);
    return wide;
}

// The line of a file whose copy is hidden and read-only, and none for one whose copy keeps the
// attributes; folders are compared too.
TEST(WindowsMetadata, AttributesAreComparedAndShownBaseFirst) {
    TempTree tree;
    WriteSide(tree, "base", {{"kept.txt", "same"}, {"hidden.txt", "same"}, {"d/", ""}});
    WriteSide(tree, "copy", {{"kept.txt", "same"}, {"hidden.txt", "same"}, {"d/", ""}});
    for (const char* side : {"base", "copy"}) {
        for (const char* name : {"kept.txt", "hidden.txt", "d"}) {
            ASSERT_TRUE(SetFileAttributesW(
                Wide(tree.Path(side) + "/" + name).c_str(),
                std::string(name) == "d" ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE));
        }
    }
    ASSERT_TRUE(SetFileAttributesW(
        Wide(tree.Path("copy/hidden.txt")).c_str(),
        FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesW(Wide(tree.Path("copy/d")).c_str(), FILE_ATTRIBUTE_SYSTEM));
    const RunResult r =
        Verify(tree.Path("base"), tree.Path("copy"), {.metadata = kMetadataAttributes});
    EXPECT_EQ(r.outcome, RunOutcome::Completed);
    EXPECT_EQ(ProblemLines(r, tree.Path("copy")),
              (Lines{"METADATA DIFFERS: V/d (attributes - S)",
                     "METADATA DIFFERS: V/hidden.txt (attributes A RHA)"}));
    SetFileAttributesW(Wide(tree.Path("copy/hidden.txt")).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A volume that does not say it holds alternate data streams (FAT; Wine's folders do not
// either) is noted once for each side, and no stream is compared there.
TEST(WindowsMetadata, AVolumeWithoutStreamsIsNotedOnce) {
    TempTree tree;
    WriteSide(tree, "base", {{"f.txt", "same"}, {"g.txt", "same"}});
    WriteSide(tree, "copy", {{"f.txt", "same"}, {"g.txt", "same"}});
    if (platform::MetadataKeptAt(tree.root().c_str()).streams) {
        GTEST_SKIP() << "this volume holds alternate data streams";
    }
    const RunResult r =
        Verify(tree.Path("base"), tree.Path("copy"), {.metadata = kMetadataStreams});
    EXPECT_EQ(r.outcome, RunOutcome::Completed);
    EXPECT_EQ(ProblemLines(r), (Lines{"NOTE: Base Path KEEPS NO ALTERNATE DATA STREAMS .....",
                                      "NOTE: Verify Path KEEPS NO ALTERNATE DATA STREAMS ....."}));
}

// Streams are compared by their names and bytes where the volume holds them.
TEST(WindowsMetadata, StreamsByNameAndBytes) {
    TempTree tree;
    WriteSide(tree, "base", {{"f.txt", "same"}, {"g.txt", "same"}});
    WriteSide(tree, "copy", {{"f.txt", "same"}, {"g.txt", "same"}});
    if (!platform::MetadataKeptAt(tree.root().c_str()).streams) {
        GTEST_SKIP() << "this volume holds no alternate data streams";
    }
    auto stream = [&](const std::string& file, const char* bytes) {
        const HANDLE out = CreateFileW(Wide(tree.Path(file)).c_str(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(out, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(out, bytes, static_cast<DWORD>(std::strlen(bytes)), &written, nullptr);
        CloseHandle(out);
    };
    stream("base/f.txt:tag", "abc");
    stream("copy/f.txt:tag", "abd");
    stream("base/g.txt:Zone.Identifier", "[ZoneTransfer]");
    const RunResult r =
        Verify(tree.Path("base"), tree.Path("copy"), {.metadata = kMetadataStreams});
    EXPECT_EQ(r.outcome, RunOutcome::Completed);
    const Lines lines = ProblemLines(r, tree.Path("copy"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("METADATA DIFFERS: V/f.txt (streams tag=3:ba7816bf", 0), 0u)
        << lines[0];
    EXPECT_EQ(lines[1].rfind("METADATA DIFFERS: V/g.txt (streams Zone.Identifier=14:", 0), 0u)
        << lines[1];
    EXPECT_NE(lines[1].find(" none)"), std::string::npos) << lines[1];
}

#endif

}  // namespace
