// Checksum lists in the format of sha256sum: one line per file, 64 hex digits, two spaces (or a
// space and "*", the binary marker) and the path relative to the list's folder with "/" between
// names; or in the tag form of sha256sum --tag and BSD's tools, "SHA256 (NAME) = DIGEST". A name
// holding a backslash, a line feed or a carriage return is escaped as sha256sum escapes it: the
// line starts with "\", and the name has "\\", "\n" and "\r" in their place. Lists of hashdeep
// are read too.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "growing_array.h"
#include "path_list.h"
#include "sha256_digest.h"

// The two forms of a line that sha256sum writes: "DIGEST  NAME", and with --tag
// "SHA256 (NAME) = DIGEST".
enum class ChecksumLineForm { Plain, Tagged };

// Appends the line of one file to `out`: its digest and `path`, a relative entry of the run
// (names joined by the platform's separator), written with "/" separators and escaped.
void AppendChecksumLine(std::string& out, const Sha256Digest& digest, std::string_view path,
                        ChecksumLineForm form);

// A parsed list: every entry in the order of its lines, paths unescaped, a leading "./"
// removed and names joined by the platform's separator, and beside each path its checksum and
// the line that named it. Its arrays grow in place, so that a list of a million files is never
// copied while it is read, and a run can take them over as they are.
struct ChecksumList {
    PathList paths;
    GrowingArray<Sha256Digest> digests;
    GrowingArray<long> lines;  // from 1

    std::size_t Count() const { return digests.size(); }
    const char* Path(std::size_t i) const { return paths[static_cast<int>(i)]; }
    std::size_t PathLength(std::size_t i) const { return paths.Length(static_cast<int>(i)); }
    // Gives its memory back, leaving it empty.
    void Release() {
        paths.Release(0);
        digests.Release(0);
        lines.Release(0);
    }
};

// Why a list cannot be used: the line at fault (0 for the list as a whole) and what is wrong.
struct ChecksumListProblem {
    long line = 0;
    std::string what;
};

// Parses the text of a list, its form told by its content. Blank lines and lines starting with
// "#" are skipped, a line may end in "\r\n", hex digits may be upper case, and a line may have
// either form, as sha256sum -c allows. A list that sha256sum -z wrote (lines ended by NUL,
// names not escaped) is told by its NUL bytes. A list whose first line ends in "\r\n" was
// written on Windows, where no name holds a backslash: there a backslash separates names, as
// '/' does, and "C:/..." is absolute. A file of hashdeep ("%%%% HASHDEEP-1.0" first, then its
// columns) gives its sha256 column; its paths are taken inside the folder that its "## $
// hashdeep ..." line names, where they lie in it (hashdeep writes absolute paths unless -l).
// Lines of another algorithm (md5sum's 32 digits, "MD5 (NAME) = ...") are passed over; a list
// that holds no SHA-256 checksum but such lines is refused with the algorithm it found. A line
// repeated for the same path and checksum counts once. A path that is absolute, names "." or
// ".." or has an empty name, a path listed twice with different checksums and a list without
// any checksum line are refused, since they cannot name a file of one tree once. False, with
// `problem` set and `list` left partial, at the first fault.
bool ParseChecksumList(std::string_view text, ChecksumList& list, ChecksumListProblem& problem);

// Reads a list as its bytes come, so that its whole text is never held: the bytes go to Feed
// in their order, in pieces of any size, then Finish ends the list. Each returns false at the
// first fault, with `problem` set and `list` left partial, as ParseChecksumList does. The form
// is told from the first 64 KiB (or the whole of a shorter list).
class ChecksumListReader {
  public:
    ChecksumListReader(ChecksumList& list, ChecksumListProblem& problem);
    ~ChecksumListReader();
    ChecksumListReader(const ChecksumListReader&) = delete;
    ChecksumListReader& operator=(const ChecksumListReader&) = delete;

    bool Feed(std::string_view piece);
    bool Finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// True when `head`, the start of a file (`whole`: all of it), reads as a checksum list: it
// holds a SHA-256 checksum line, and every line but blank lines and comments is one in a form
// that ParseChecksumList takes; or it starts as a hashdeep file with a sha256 column. The last line
// of a head that is not whole may be cut short and is not judged. Only the lines' form counts, not
// the paths they name.
bool LooksLikeChecksumList(std::string_view head, bool whole);
