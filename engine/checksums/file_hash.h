// The SHA-256 digest of a file's bytes, read as a comparison reads them.
#pragma once

#include <atomic>
#include <string>

#include "input_file.h"
#include "run_request.h"
#include "sha256_digest.h"

// NoData: an entry with no bytes that a checksum list could hold (see HoldsNoData).
enum class HashResult { Hashed, Unreadable, Stopped, NoData };

// The error of a file that is not a regular file (a folder, FIFO, socket or device): such a
// file is never opened for reading, as in a comparison.
inline constexpr int kNotRegularFile = -1;

// True for the entries of a tree that hold no bytes of their own: a FIFO, a socket, a device
// node, and a link that leads nowhere. A checksum list has no line for them: a snapshot leaves
// them out, and a run against a list does not count them extra.
bool HoldsNoData(platform::FileKind kind);

// A hashed file's size and modification time when it was opened and after its last byte was
// read: two that differ tell of a file written while it was hashed.
struct HashStamps {
    platform::FileStamp opened;
    platform::FileStamp ended;
};

// Reads the file at `path` from `source` block by block and hashes its bytes into `digest`,
// adding the bytes read to bytesCompared. Unreadable, with the errno (or kNotRegularFile) in
// `error`, when it cannot be opened or a read fails; NoData for an entry that holds none, with
// kNotRegularFile, or for a link that leads nowhere the errno of opening it; Stopped when a
// stop request ended the reading between two blocks, leaving `digest` unset. With followLinks
// cleared, a link is never followed: its digest is that of the target text it holds. A
// snapshot with the quick check hashes the file's first kQuickCheckBytes and then its size
// (8 bytes, least significant first), what a quick run compares.
HashResult HashFile(const RunRequest& request, const char* path, platform::ReadSource source,
                    Sha256Digest& digest, int& error);
// The same, adding the bytes read to `bytesRead` instead; with `listedRegular`, the file was
// a regular file when its folder was listed (followed where links are, else not a link), and
// is opened without asking its kind again, as a comparison opens such a file. `stamps`, when
// given, gets the file's stamps (left unknown for a link's target text).
HashResult HashFile(const RunRequest& request, const char* path, platform::ReadSource source,
                    Sha256Digest& digest, int& error, std::atomic<double>& bytesRead,
                    bool listedRegular, HashStamps* stamps = nullptr);

// Where the run reads the files it hashes from: the device with --from-device, else the cache.
platform::ReadSource RunReadSource(const RunRequest& request);

// The text of an error of HashFile: the system's own, or "not a regular file".
std::string HashErrorText(int error);
