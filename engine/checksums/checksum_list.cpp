// Writing and reading checksum lines.
#include "checksum_list.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "file_system.h"
#include "list_records.h"

using platform::kMaxPathBytes;
using platform::kPathSeparator;

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::size_t kHexLength = 2 * Sha256Digest::kBytes;
constexpr std::string_view kTag = "SHA256 (";  // the start of a line of sha256sum --tag
constexpr std::string_view kTagEnd = ") = ";
constexpr std::string_view kHashdeepStart = "%%%% HASHDEEP-";  // the first line of hashdeep's files

// A line feed, a carriage return or a backslash in a name needs the escaped form; where the
// backslash is the separator it is written as '/' and needs none.
bool NeedsEscape(std::string_view path) {
    for (const char c : path) {
        if (c == '\n' || c == '\r' || (c == '\\' && kPathSeparator != '\\')) return true;
    }
    return false;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::size_t HexDigitsAt(std::string_view text) {
    std::size_t digits = 0;
    while (digits < text.size() && HexValue(text[digits]) >= 0) ++digits;
    return digits;
}

// The algorithm that writes checksums of so many hex digits, where it is not SHA-256.
const char* AlgorithmOfDigits(std::size_t digits) {
    switch (digits) {
        case 32:
            return "MD5";
        case 40:
            return "SHA-1";
        case 56:
            return "SHA-224";
        case 96:
            return "SHA-384";
        case 128:
            return "SHA-512 (or BLAKE2b)";
        default:
            return nullptr;
    }
}

// The digest at the start of `text`; false unless it is 64 hex digits followed by a space or
// the end of the line (more or fewer digits are not a SHA-256 checksum).
bool ReadDigest(std::string_view text, Sha256Digest& digest) {
    if (HexDigitsAt(text) != kHexLength) return false;
    for (int i = 0; i < Sha256Digest::kBytes; ++i) {
        digest.bytes[i] =
            static_cast<unsigned char>(HexValue(text[2 * i]) * 16 + HexValue(text[2 * i + 1]));
    }
    return true;
}

// Undoes sha256sum's escaping into `out`; false on a backslash that starts no known escape.
bool Unescape(std::string_view name, std::string& out) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') {
            out.push_back(name[i]);
            continue;
        }
        if (++i == name.size()) return false;
        switch (name[i]) {
            case '\\':
                out.push_back('\\');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            default:
                return false;
        }
    }
    return true;
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// True for a path that names its place from a root: "/etc", and where backslashes separate
// names, a drive's "C:/Users" too.
bool IsAbsolute(std::string_view path, bool backslashSeparates) {
    if (!path.empty() && path[0] == '/') return true;
    return backslashSeparates && path.size() >= 2 && IsLetter(path[0]) && path[1] == ':';
}

// Checks the path just appended at paths[at..] and puts the platform's separator between its
// names. A leading "./" (as find(1) writes paths) is dropped first. Where `backslashSeparates`
// (a list written on Windows, or read there), a backslash is a separator like '/'.
const char* CheckPath(std::string& paths, std::size_t& at, bool backslashSeparates) {
    if (backslashSeparates) {
        for (std::size_t i = at; i < paths.size(); ++i)
            paths[i] = paths[i] == '\\' ? '/' : paths[i];
    }
    while (paths.compare(at, 2, "./") == 0) at += 2;
    if (at == paths.size()) return "no file name";
    if (IsAbsolute(std::string_view(paths).substr(at), backslashSeparates)) {
        return "an absolute path: only paths inside the tree can be checked";
    }
    std::size_t begin = at;
    for (std::size_t i = at; i <= paths.size(); ++i) {
        if (i < paths.size() && paths[i] != '/') continue;
        const std::string_view name(paths.data() + begin, i - begin);
        if (name.empty() || name == "." || name == "..") {
            return "a path with an empty name, \".\" or \"..\": it does not name one file";
        }
        if (i < paths.size()) paths[i] = kPathSeparator;
        begin = i + 1;
    }
    if (paths.find('\0', at) != std::string::npos) return "a file name holding a NUL byte";
    return nullptr;
}

// The parts of one checksum line as it is written: its digest, and its name still escaped
// when `escaped`. A well-formed line of another algorithm has `algorithm` set instead.
struct LineParts {
    Sha256Digest digest;
    std::string_view name;
    bool escaped = false;
    std::string algorithm;  // "MD5": a checksum of another algorithm than SHA-256
};

constexpr char kNotHex[] = "not a SHA-256 checksum line: the checksum is not 64 hex digits";

// The form sha256sum --tag writes, "SHA256 (NAME) = DIGEST": the name runs to the last
// ") = ", as sha256sum -c reads it. Null, or what is wrong with the line.
const char* SplitTaggedLine(std::string_view line, LineParts& parts) {
    const std::size_t close = line.rfind(kTagEnd);
    if (close == std::string_view::npos || close < kTag.size()) {
        return "not a SHA-256 checksum line: no \") = \" after the name";
    }
    const std::string_view digest = line.substr(close + kTagEnd.size());
    if (digest.size() != kHexLength || !ReadDigest(digest, parts.digest)) return kNotHex;
    parts.name = line.substr(kTag.size(), close - kTag.size());
    return nullptr;
}

// The default form, "DIGEST  NAME", or "DIGEST *NAME" with the binary marker.
const char* SplitPlainLine(std::string_view line, LineParts& parts) {
    if (!ReadDigest(line, parts.digest)) {
        const std::size_t digits = HexDigitsAt(line);
        const char* other = AlgorithmOfDigits(digits);
        if (other == nullptr || digits == line.size() || line[digits] != ' ') return kNotHex;
        parts.algorithm = other;
        return nullptr;
    }
    line.remove_prefix(kHexLength);
    if (line.empty() || line.front() != ' ') {
        return "not a SHA-256 checksum line: no space after the checksum";
    }
    line.remove_prefix(1);
    if (!line.empty() && (line.front() == ' ' || line.front() == '*')) line.remove_prefix(1);
    parts.name = line;
    return nullptr;
}

// The tag of another algorithm, as md5sum --tag or BSD's tools write it, "MD5 (NAME) = HEX":
// its name, or empty when the line has no such form.
std::string_view OtherTag(std::string_view line) {
    const std::size_t open = line.find(" (");
    if (open == 0 || open == std::string_view::npos) return {};
    for (const char c : line.substr(0, open)) {
        if (!IsLetter(c) && !(c >= '0' && c <= '9') && c != '-') return {};
    }
    const std::size_t close = line.rfind(kTagEnd);
    if (close == std::string_view::npos || close < open) return {};
    const std::string_view digest = line.substr(close + kTagEnd.size());
    if (digest.empty() || HexDigitsAt(digest) != digest.size()) return {};
    return line.substr(0, open);
}

// A line without its leading blanks; empty for a blank line or a comment, which are skipped.
std::string_view Content(std::string_view line) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') return {};
    return line.substr(first);
}

// Splits a line with content in either form; a leading "\" marks an escaped name.
const char* SplitChecksumLine(std::string_view line, LineParts& parts) {
    parts.escaped = line.front() == '\\';
    if (parts.escaped) line.remove_prefix(1);
    if (line.starts_with(kTag)) return SplitTaggedLine(line, parts);
    if (const std::string_view tag = OtherTag(line); !tag.empty()) {
        parts.algorithm = tag;
        return nullptr;
    }
    return SplitPlainLine(line, parts);
}

// The lines of a list. sha256sum -z ends them with NUL and escapes no name: a list that holds
// a NUL byte is read that way, since no name of a list of line feeds can hold one. Otherwise a
// line may end in "\r\n"; a list whose first line does was written on Windows.
class ListLines {
  public:
    explicit ListLines(std::string_view text)
        : m_text(text), m_end(text.find('\0') != std::string_view::npos ? '\0' : '\n') {
        const std::size_t firstEnd = text.find('\n');
        m_ofWindows = !NulEnded() && firstEnd != std::string_view::npos && firstEnd > 0 &&
                      text[firstEnd - 1] == '\r';
    }

    bool NulEnded() const { return m_end == '\0'; }
    bool OfWindows() const { return m_ofWindows; }

    // The next line without its end, and its number from 1; false after the last.
    bool Next(std::string_view& line, long& number) {
        if (m_at >= m_text.size()) return false;
        std::size_t end = m_text.find(m_end, m_at);
        if (end == std::string_view::npos) end = m_text.size();
        line = m_text.substr(m_at, end - m_at);
        m_at = end + 1;
        number = ++m_number;
        m_ended = end < m_text.size();
        if (!NulEnded() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        return true;
    }

    // True when the line last returned had its line end.
    bool LastEnded() const { return m_ended; }

  private:
    std::string_view m_text;
    char m_end;
    bool m_ofWindows = false;
    std::size_t m_at = 0;
    long m_number = 0;
    bool m_ended = false;
};

// Appends the name of `parts` to `paths`, unescaped, and checks it as a path of the tree.
const char* AppendPath(const LineParts& parts, bool backslashSeparates, std::string& paths,
                       std::size_t& at) {
    at = paths.size();
    if (!parts.escaped) {
        paths.append(parts.name);
    } else if (!Unescape(parts.name, paths)) {
        return "a backslash in the file name that is not \\\\, \\n or \\r";
    }
    return CheckPath(paths, at, backslashSeparates);
}

// The columns of a hashdeep file, from its "%%%% size,md5,sha256,filename" line.
struct HashdeepColumns {
    std::size_t count = 0;                        // with the file name, which comes last
    std::size_t sha256 = std::string_view::npos;  // the column of the SHA-256 checksum
    std::string others;                           // the other algorithms: "md5, sha1"
};

bool ReadHashdeepColumns(std::string_view header, HashdeepColumns& columns) {
    std::size_t at = 0;
    std::string_view last;
    while (at <= header.size()) {
        std::size_t comma = header.find(',', at);
        if (comma == std::string_view::npos) comma = header.size();
        last = header.substr(at, comma - at);
        if (last == "sha256") {
            columns.sha256 = columns.count;
        } else if (last != "size" && last != "filename") {
            columns.others += (columns.others.empty() ? "" : ", ") + std::string(last);
        }
        ++columns.count;
        at = comma + 1;
    }
    return last == "filename" && columns.count >= 2;
}

// The folder that a hashdeep file was made of, as the start of its paths ("/home/ann/photos/"):
// the longest tail of its "## $ hashdeep ... FOLDER" line that, taken from the folder named on
// "## Invoked from:" when it is relative and `path` is not, holds `path`. Empty when none does.
std::string HashdeepRoot(std::string_view command, std::string_view invokedFrom,
                         std::string_view path, bool backslashSeparates) {
    const bool absolute = IsAbsolute(path, backslashSeparates);
    // No folder is named by more than a path's bytes: a longer tail is not tried, so that a
    // line of many spaces costs no more than a short one.
    const std::size_t longest = static_cast<std::size_t>(kMaxPathBytes);
    if (command.size() > longest) command.remove_prefix(command.size() - longest);
    for (std::size_t space = command.find(' '); space != std::string_view::npos;
         space = command.find(' ', space + 1)) {
        std::string root(command.substr(space + 1));
        while (root.size() > 1 && root.back() == '/') root.pop_back();
        if (absolute && !IsAbsolute(root, backslashSeparates)) {
            root = std::string(invokedFrom) + (root == "." ? "" : "/" + root);
        }
        if (root.empty() || root == ".") continue;
        if (root.back() != '/') root += '/';
        if (path.starts_with(root)) return root;
    }
    return {};
}

// True when a list starts as hashdeep's files do, blank lines aside.
bool IsHashdeepList(std::string_view text) {
    const std::size_t first = text.find_first_not_of("\r\n");
    return first != std::string_view::npos && text.substr(first).starts_with(kHashdeepStart);
}

}  // namespace

void AppendChecksumLine(std::string& out, const Sha256Digest& digest, std::string_view path,
                        ChecksumLineForm form) {
    const bool escaped = NeedsEscape(path);
    if (escaped) out.push_back('\\');
    auto appendDigest = [&out, &digest] {
        for (const unsigned char byte : digest.bytes) {
            out.push_back(kHexDigits[byte >> 4]);
            out.push_back(kHexDigits[byte & 15]);
        }
    };
    if (form == ChecksumLineForm::Tagged) {
        out.append(kTag);
    } else {
        appendDigest();
        out.append("  ");
    }
    for (const char c : path) {
        if (c == kPathSeparator) {
            out.push_back('/');
        } else if (!escaped) {
            out.push_back(c);
        } else if (c == '\\') {
            out.append("\\\\");
        } else if (c == '\n') {
            out.append("\\n");
        } else if (c == '\r') {
            out.append("\\r");
        } else {
            out.push_back(c);
        }
    }
    if (form == ChecksumLineForm::Tagged) {
        out.append(kTagEnd);
        appendDigest();
    }
    out.push_back('\n');
}

namespace {

// How much of a list is read before its form is told: more than its longest line, so that a
// list of sha256sum -z shows a NUL and a list of Windows its first line's end.
constexpr std::size_t kFormHead = 64 * 1024;

const char* const kListedTwice = "the file is listed twice with different checksums";

std::string OnlyOther(const std::string& algorithm) {
    return "a list of " + algorithm +
           " checksums, and none of SHA-256: only SHA-256 checksums can be verified "
           "(sha256sum or qorin-verify --snapshot writes them)";
}

}  // namespace

struct ChecksumListReader::State {
    State(ChecksumList& list, ChecksumListProblem& problem) : list(list), problem(problem) {}

    ChecksumList& list;
    ChecksumListProblem& problem;
    std::string pending;       // the bytes after the last whole line; all of them until formKnown
    std::size_t searched = 0;  // the bytes of `pending` known to hold no line end
    std::string name;          // the path of the line being read
    bool formKnown = false;
    bool nulEnded = false;  // sha256sum -z: lines end in NUL, names are not escaped
    bool hashdeep = false;
    bool backslashSeparates = false;  // a list of Windows, or read there
    bool failed = false;
    long lineNumber = 0;
    std::string otherAlgorithm;  // the first algorithm other than SHA-256 met, and its line
    long otherLine = 0;
    // A file of hashdeep: its columns, where and how it was made, and the folder it was made
    // of, told by its first file.
    HashdeepColumns columns;
    std::string invokedFrom;
    std::string command;
    std::string root;
    bool rootKnown = false;

    bool Refuse(long line, std::string what) {
        // A path listed twice on an earlier line is the first fault.
        if (!failed && DropRepeats(line)) {
            problem.line = line;
            problem.what = std::move(what);
        }
        failed = true;
        return false;
    }

    void TellForm() {
        formKnown = true;
        nulEnded = pending.find('\0') != std::string::npos;
        hashdeep = IsHashdeepList(pending);
        const std::size_t firstEnd = pending.find('\n');
        const bool ofWindows = !nulEnded && firstEnd != std::string::npos && firstEnd > 0 &&
                               pending[firstEnd - 1] == '\r';
        backslashSeparates = ofWindows || kPathSeparator == '\\';
    }

    // Takes every whole line of `pending`, leaving the last one, not yet ended.
    bool TakeWholeLines() {
        const char end = nulEnded ? '\0' : '\n';
        std::size_t at = 0;
        // A line that comes in many pieces is searched for its end once, not once a piece.
        for (std::size_t found;
             (found = pending.find(end, std::max(at, searched))) != std::string::npos;
             at = found + 1) {
            if (!TakeLine(std::string_view(pending).substr(at, found - at))) return false;
        }
        pending.erase(0, at);
        searched = pending.size();
        return true;
    }

    bool TakeLine(std::string_view line) {
        ++lineNumber;
        if (!nulEnded && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A quick snapshot's checksums are of each file's first bytes and size, never its SHA-256.
        if (lineNumber == 1 && line == kQuickCheckRecord) {
            return Refuse(lineNumber,
                          "a list of a quick check, whose checksums are of the first "
                          "10,000 bytes and the size of each file alone");
        }
        return hashdeep ? TakeHashdeepLine(line) : TakeSha256sumLine(line);
    }

    bool TakeSha256sumLine(std::string_view line) {
        line = Content(line);
        if (line.empty()) return true;
        LineParts parts;
        if (const char* fault = SplitChecksumLine(line, parts); fault != nullptr) {
            return Refuse(lineNumber, fault);
        }
        if (!parts.algorithm.empty()) {
            NoteOtherAlgorithm(parts.algorithm);
            return true;
        }
        return Add(parts);
    }

    bool TakeHashdeepLine(std::string_view line) {
        if (line.empty() || line.starts_with(kHashdeepStart)) return true;
        if (line.starts_with("%%%% ")) {
            if (!ReadHashdeepColumns(line.substr(5), columns)) {
                return Refuse(lineNumber, "a hashdeep header without its filename column");
            }
            if (columns.sha256 == std::string_view::npos) {
                return Refuse(lineNumber, OnlyOther(columns.others));
            }
            return true;
        }
        if (line.starts_with("## Invoked from: ")) invokedFrom = Separated(line.substr(17));
        if (line.starts_with("## $ ")) command = Separated(line.substr(5));
        if (line.starts_with("#")) return true;
        if (columns.count == 0) {
            return Refuse(lineNumber, "a hashdeep line before the header of its columns");
        }
        std::size_t at = 0;
        std::string_view digest;
        for (std::size_t column = 0; column + 1 < columns.count; ++column) {
            const std::size_t comma = line.find(',', at);
            if (comma == std::string_view::npos) {
                return Refuse(lineNumber, "fewer fields than the header names");
            }
            if (column == columns.sha256) digest = line.substr(at, comma - at);
            at = comma + 1;
        }
        LineParts parts;
        if (digest.size() != kHexLength || !ReadDigest(digest, parts.digest)) {
            return Refuse(lineNumber, kNotHex);
        }
        std::string name = Separated(line.substr(at));
        if (!rootKnown) {
            root = HashdeepRoot(command, invokedFrom, name, backslashSeparates);
            rootKnown = true;
        }
        if (!root.empty()) {
            if (!name.starts_with(root)) {
                return Refuse(lineNumber,
                              "a path outside " + root + ", the folder the list was made of");
            }
            name.erase(0, root.size());
        }
        parts.name = name;
        return Add(parts);
    }

    std::string Separated(std::string_view from) const {
        std::string text(from);
        if (backslashSeparates) {
            for (char& c : text) c = c == '\\' ? '/' : c;
        }
        return text;
    }

    void NoteOtherAlgorithm(const std::string& algorithm) {
        if (otherAlgorithm.empty()) {
            otherAlgorithm = algorithm;
            otherLine = lineNumber;
        }
    }

    bool Add(const LineParts& parts) {
        name.clear();
        std::size_t at = 0;
        if (const char* fault = AppendPath(parts, backslashSeparates, name, at)) {
            return Refuse(lineNumber, fault);
        }
        // A run counts its entries in a signed 32-bit counter.
        if (list.Count() == static_cast<std::size_t>(std::numeric_limits<int>::max())) {
            return Refuse(lineNumber, "more entries than a run can hold");
        }
        const int count = list.paths.Count();
        if (!list.paths.Append(name.data() + at, name.size() - at)) {
            return Refuse(lineNumber, "not enough memory to hold the list");
        }
        if (!list.digests.Append(parts.digest) || !list.lines.Append(lineNumber)) {
            list.paths.Truncate(count);
            list.digests.Resize(static_cast<std::size_t>(count));  // smaller: cannot fail
            return Refuse(lineNumber, "not enough memory to hold the list");
        }
        return true;
    }

    // A path listed again with the same checksum says nothing new: its later entries are
    // dropped. One listed with another checksum leaves the file's checksum unknown: false,
    // with the problem set at the first line that does so, when that comes before `before`.
    // The entries are told apart by a hash of their paths, sorted, which holds far less than
    // a set of the paths would.
    bool DropRepeats(long before) {
        const std::size_t count = list.Count();
        std::vector<std::pair<std::uint64_t, std::size_t>> keys;
        keys.reserve(count);
        auto path = [this](std::size_t i) {
            return std::string_view(list.Path(i), list.PathLength(i));
        };
        for (std::size_t i = 0; i < count; ++i) {
            keys.emplace_back(std::hash<std::string_view>{}(path(i)), i);
        }
        std::sort(keys.begin(), keys.end());
        std::vector<bool> repeated(count, false);
        std::size_t twice = count;  // the earliest entry with another checksum
        std::size_t first = count;  // and the entry it repeats
        for (std::size_t run = 0; run < keys.size();) {
            std::size_t end = run + 1;
            while (end < keys.size() && keys[end].first == keys[run].first) ++end;
            for (std::size_t k = run + 1; k < end; ++k) {
                for (std::size_t j = run; j < k; ++j) {
                    if (repeated[keys[j].second] || path(keys[j].second) != path(keys[k].second)) {
                        continue;
                    }
                    const std::size_t earlier = keys[j].second;
                    const std::size_t later = keys[k].second;
                    repeated[later] = true;
                    if (!(list.digests[earlier] == list.digests[later]) &&
                        (twice == count || list.lines[later] < list.lines[twice])) {
                        twice = later;
                        first = earlier;
                    }
                    break;
                }
            }
            run = end;
        }
        if (twice != count && list.lines[twice] < before) {
            problem.line = list.lines[twice];
            problem.what = std::string(kListedTwice) + " (also on line " +
                           std::to_string(list.lines[first]) + ")";
            return false;
        }
        std::size_t kept = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (repeated[i]) continue;
            list.digests[kept] = list.digests[i];
            list.lines[kept++] = list.lines[i];
        }
        list.digests.Resize(kept);  // smaller: cannot fail
        list.lines.Resize(kept);
        list.paths.Filter([&repeated](int i) { return !repeated[static_cast<std::size_t>(i)]; });
        return true;
    }
};

ChecksumListReader::ChecksumListReader(ChecksumList& list, ChecksumListProblem& problem)
    : state_(std::make_unique<State>(list, problem)) {}

ChecksumListReader::~ChecksumListReader() = default;

bool ChecksumListReader::Feed(std::string_view piece) {
    State& s = *state_;
    if (s.failed) return false;
    s.pending.append(piece);
    if (!s.formKnown) {
        if (s.pending.size() < kFormHead) return true;
        s.TellForm();
    }
    return s.TakeWholeLines();
}

bool ChecksumListReader::Finish() {
    State& s = *state_;
    if (s.failed) return false;
    if (!s.formKnown) s.TellForm();
    if (!s.TakeWholeLines()) return false;
    if (!s.pending.empty() && !s.TakeLine(s.pending)) return false;
    s.pending.clear();
    s.pending.shrink_to_fit();
    if (s.hashdeep && s.columns.count == 0) {
        return s.Refuse(0, "a hashdeep list without its columns");
    }
    if (!s.DropRepeats(std::numeric_limits<long>::max())) {
        s.failed = true;
        return false;
    }
    if (s.list.Count() > 0) return true;
    if (!s.otherAlgorithm.empty()) return s.Refuse(s.otherLine, OnlyOther(s.otherAlgorithm));
    return s.Refuse(0, "no checksum lines");
}

bool ParseChecksumList(std::string_view text, ChecksumList& list, ChecksumListProblem& problem) {
    ChecksumListReader reader(list, problem);
    return reader.Feed(text) && reader.Finish();
}

bool LooksLikeChecksumList(std::string_view head, bool whole) {
    if (IsHashdeepList(head)) {
        // Its first line of columns, as the reader finds it: past blank lines, header lines and
        // comments, before any other line.
        ListLines lines(head);
        std::string_view line;
        long lineNumber = 0;
        while (lines.Next(line, lineNumber) && (whole || lines.LastEnded())) {
            if (line.empty() || line.starts_with(kHashdeepStart)) continue;
            HashdeepColumns read;
            if (line.starts_with("%%%% ")) {
                return ReadHashdeepColumns(line.substr(5), read) &&
                       read.sha256 != std::string_view::npos;
            }
            if (!line.starts_with("#")) return false;
        }
        return false;
    }
    ListLines lines(head);
    std::string_view line;
    long lineNumber = 0;
    bool anyChecksum = false;
    while (lines.Next(line, lineNumber)) {
        // The last line of a head cut short may be cut too: it is not judged.
        if (!whole && !lines.LastEnded()) break;
        line = Content(line);
        if (line.empty()) continue;
        LineParts parts;
        if (SplitChecksumLine(line, parts) != nullptr) return false;
        anyChecksum = anyChecksum || parts.algorithm.empty();
    }
    return anyChecksum;
}
