// Deciding whether two files hold the same bytes, and the work bytes a comparison will read.
#pragma once

#include <cstddef>

#include "run_request.h"

class SpinningReader;

// A full comparison reads both files in blocks of this size; a stop request is honoured
// between blocks. A quick check compares the first 10,000 bytes.
inline constexpr std::size_t kFullBlockBytes = 64 * 1024;
// Reads from the device have no read-ahead: larger blocks keep the medium streaming.
inline constexpr std::size_t kDeviceBlockBytes = 1024 * 1024;
// A large pair read from the device in ranges: each block of a range is one request of the
// largest size most devices take (a virtio disk's or an NVMe drive's usual limit), and with
// a range per thread the device has a request from each thread in its queue.
inline constexpr std::size_t kDeviceRangeBlockBytes = 4 * 1024 * 1024;
inline constexpr std::size_t kQuickCheckBytes = 10000;
// A file read from a cold cache is asked for this much at once before its first block.
inline constexpr std::size_t kColdStartBytes = 1024 * 1024;
// Pairs at least this large may be compared in ranges by several threads at once.
inline constexpr unsigned long long kSplitBytes = 32ull * 1024 * 1024;

// What a comparison found. Two files of different sizes are never equal, in quick mode too: a
// copy cut short is the commonest bad copy, and the sizes cost no read.
enum class Verdict : int { Equal, Differs, SizeDiffers, BaseUnreadable, VerifyUnreadable };
struct CompareResult {
    Verdict verdict;
    int error;  // for the two Unreadable verdicts: the errno value of the failed open or read
    // The two paths are one file (a link or hard link into the other tree, or one path given
    // twice): equal, and proving nothing about the copy.
    bool sameFile = false;
    // For Differs and SizeDiffers, what the comparison knows of the two files: their sizes,
    // and the offset of the first byte that differs; -1 where it does not know.
    long long baseSize = -1;
    long long verifySize = -1;
    long long firstDifference = -1;
};

// Equal when the two files hold the same bytes (in quick mode: the same size and the same first
// 10,000 bytes), or when a stop request ended a full comparison early. Adds the bytes read from
// baseFile to bytesCompared.
// Special files (FIFOs, sockets, devices) are never opened: two FIFOs or two sockets are equal,
// two device nodes when they are of one kind and stand for the same device number, any other
// pair involving one is not. Two links that lead nowhere are equal when they hold
// the same target text; with followLinks cleared, so are any two links, and a link is never
// equal to anything else. With readFromDevice set, the Verify file is read from
// the medium, and a Verify file that had to be read through the cache counts in cachedReads.
// `helpers` is how many extra threads a large pair may use to compare ranges of it at once;
// with `spinning` (and its blocks), a full comparison reads through it instead, in large
// blocks, one reader per side.
CompareResult CompareFilesWithReason(const RunRequest& request, const char* baseFile,
                                     const char* verifyFile, int helpers = 0,
                                     SpinningReader* spinning = nullptr);
// The same as a plain verdict: true when Equal.
bool CompareFiles(const RunRequest& request, const char* baseFile, const char* verifyFile,
                  int helpers = 0, SpinningReader* spinning = nullptr);

// CompareFiles without the rules for special files and links: both paths are opened and their
// bytes compared, a block device read as a file of its size, so that a disk given as a path
// verifies against a disk or an image file. A Verify disk larger than the Base file or disk is
// compared to the Base length, and what it holds beyond goes into verifyBytesBeyond.
CompareResult CompareContents(const RunRequest& request, const char* baseFile,
                              const char* verifyFile, int helpers = 0,
                              SpinningReader* spinning = nullptr);

// The work bytes of one file or block device: its size, capped at 10,000 in quick mode; 0.0
// when not found.
double GetFileWork(const RunRequest& request, const char* filePath);

// The work bytes of a file of the given size under the request's quickCheck setting.
double WorkBytesOf(const RunRequest& request, unsigned long long size);
