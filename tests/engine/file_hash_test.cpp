// SHA-256 of files: the digests sha256sum gives, at block boundaries, from the cache and from
// the device, and the files that cannot be hashed.
#include "file_hash.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "sha256.h"
#include "temp_tree.h"
#include "verify_state.h"

using platform::ReadSource;
using platform::Sha256;

namespace {

// The settings a test made in the record, as the request of a run.
RunRequest Settings() {
    const VerifyState& s = verifyState();
    return {.quickCheck = s.quickCheck.load() != 0,
            .readFromDevice = s.readFromDevice.load() != 0,
            .followLinks = s.followLinks.load() != 0};
}

std::string Hex(const Sha256Digest& digest) {
    std::string hex;
    char two[3];
    for (const unsigned char byte : digest.bytes) {
        std::snprintf(two, sizeof two, "%02x", byte);
        hex += two;
    }
    return hex;
}

// The digest the system's own sha256sum gives for the file.
#ifdef _WIN32
// No sha256sum here: the digest of the whole file in one piece, against the engine's blocks.
std::string SystemSha256(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Sha256 whole;
    Sha256Digest digest;
    if (!whole.Ready() || !whole.Update(bytes.data(), bytes.size()) ||
        !whole.Finish(digest.bytes)) {
        return "";
    }
    return Hex(digest);
}
#else
std::string SystemSha256(const std::string& path) {
    std::FILE* pipe = popen(("sha256sum < '" + path + "'").c_str(), "r");
    char hex[65] = {};
    if (pipe == nullptr || std::fread(hex, 1, 64, pipe) != 64) hex[0] = '\0';
    if (pipe != nullptr) pclose(pipe);
    return hex;
}
#endif

class HashFileTest : public ::testing::TestWithParam<long> {};

TEST_P(HashFileTest, AgreesWithSha256sumAndCountsEveryByte) {
    TempTree tree;
    tree.PatternFile("f", GetParam());
    for (const ReadSource source : {ReadSource::Cache, ReadSource::Device}) {
        verifyState().bytesCompared.store(0.0);
        Sha256Digest digest;
        int error = -2;
        ASSERT_EQ(HashFile(Settings(), tree.Path("f").c_str(), source, digest, error),
                  HashResult::Hashed);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(Hex(digest), SystemSha256(tree.Path("f")));
        EXPECT_EQ(verifyState().bytesCompared.load(), static_cast<double>(GetParam()));
    }
}

// Empty, one byte, either side of a 64 KiB block and of a 1 MiB device block, several blocks.
INSTANTIATE_TEST_SUITE_P(Sizes, HashFileTest,
                         ::testing::Values(0L, 1L, 65535L, 65536L, 65537L, 1048575L, 1048577L,
                                           300000L));

TEST(HashFile, KnownDigests) {
    TempTree tree;
    tree.File("empty", "");
    tree.File("abc", "abc");
    Sha256Digest digest;
    int error;
    ASSERT_EQ(HashFile(Settings(), tree.Path("empty").c_str(), ReadSource::Cache, digest, error),
              HashResult::Hashed);
    EXPECT_EQ(Hex(digest), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    ASSERT_EQ(HashFile(Settings(), tree.Path("abc").c_str(), ReadSource::Cache, digest, error),
              HashResult::Hashed);
    EXPECT_EQ(Hex(digest), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(HashFile, FilesThatCannotBeHashedSayWhy) {
    TempTree tree;
    tree.Folder("folder");
    if (!tree.Link("dangling", "nowhere") || !tree.Fifo("fifo")) {
        GTEST_SKIP() << "links or FIFOs cannot be made here";
    }
    struct Case {
        const char* name;
        HashResult result;
        int error;
    };
    // A link that leads nowhere and a FIFO hold no data for a list; the other two are faults.
    for (const Case c : {Case{"missing", HashResult::Unreadable, ENOENT},
                         Case{"dangling", HashResult::NoData, ENOENT},
                         Case{"fifo", HashResult::NoData, kNotRegularFile},
                         Case{"folder", HashResult::Unreadable, kNotRegularFile}}) {
        Sha256Digest digest;
        int error = 0;
        EXPECT_EQ(HashFile(Settings(), tree.Path(c.name).c_str(), ReadSource::Cache, digest, error),
                  c.result)
            << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    EXPECT_EQ(HashErrorText(kNotRegularFile), "not a regular file");
#ifndef _WIN32  // Windows words it in its own message
    EXPECT_EQ(HashErrorText(ENOENT), "No such file or directory");
#endif
}

TEST(HashFile, AStopEndsTheReadingAfterOneBlockWithoutADigest) {
    TempTree tree;
    tree.PatternFile("big", 3 * 65536);
    VerifyState& s = verifyState();
    s.bytesCompared.store(0.0);
    s.stopRequested.store(1);
    Sha256Digest digest;
    int error;
    EXPECT_EQ(HashFile(Settings(), tree.Path("big").c_str(), ReadSource::Cache, digest, error),
              HashResult::Stopped);
    s.stopRequested.store(0);
    EXPECT_EQ(s.bytesCompared.load(), 65536.0);
}

}  // namespace

namespace {

// A file hashed in peace opens and ends with one stamp: its size and modification time, to the
// nanosecond where the file system keeps them; one written while it is read ends with another.
TEST(HashFile, GivesTheFilesStampsAtOpenAndAtEnd) {
    TempTree tree;
    tree.PatternFile("quiet", 300000);
    const std::string path = tree.Path("quiet");
    Sha256Digest digest;
    int error = 0;
    HashStamps stamps;
    std::atomic<double> bytes{0.0};
    ASSERT_EQ(
        HashFile(Settings(), path.c_str(), ReadSource::Cache, digest, error, bytes, false, &stamps),
        HashResult::Hashed);
    EXPECT_EQ(stamps.opened.size, 300000);
    EXPECT_EQ(stamps.opened, stamps.ended);
    EXPECT_NE(stamps.opened.mtimeNs, 0);

    // Grown after it was opened: the end stamp says so, whatever was read.
    platform::InputFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    { std::ofstream(std::filesystem::u8path(path), std::ios::binary | std::ios::app) << "more"; }
    EXPECT_EQ(file.OpenedStamp().size, 300000);
    EXPECT_EQ(file.CurrentStamp().size, 300004);
}

}  // namespace
