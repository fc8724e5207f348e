// The SHA-256 digest of a file's bytes, read as a comparison reads them.
#pragma once

#include "input_file.h"
#include "sha256_digest.h"

enum class HashResult { Hashed, Unreadable, Stopped };

// The error of a file that is not a regular file (a folder, FIFO, socket or device): such a
// file is never opened for reading, as in a comparison.
inline constexpr int kNotRegularFile = -1;

// Reads the file at `path` from `source` block by block and hashes its bytes into `digest`,
// adding the bytes read to bytesCompared. Unreadable, with the errno (or kNotRegularFile) in
// `error`, when it cannot be opened or a read fails; Stopped when a stop request ended the
// reading between two blocks, leaving `digest` unset. With followLinks cleared, a link is
// never followed: its digest is that of the target text it holds.
HashResult HashFile(const char* path, platform::ReadSource source, Sha256Digest& digest,
                    int& error);

// The text of an error of HashFile: the system's own, or "not a regular file".
const char* HashErrorText(int error);
