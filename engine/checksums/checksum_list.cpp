// Writing and reading checksum lines.
#include "checksum_list.h"

#include <unordered_map>
#include <utility>

#include "file_system.h"

using platform::kPathSeparator;

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
constexpr std::size_t kHexLength = 2 * Sha256Digest::kBytes;
constexpr std::string_view kTag = "SHA256 (";  // the start of a line of sha256sum --tag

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

// The digest at the start of `text`; false unless it is 64 hex digits followed by a space or
// the end of the line (more or fewer digits are not a SHA-256 checksum).
bool ReadDigest(std::string_view text, Sha256Digest& digest) {
    std::size_t digits = 0;
    while (digits < text.size() && HexValue(text[digits]) >= 0) ++digits;
    if (digits != kHexLength) return false;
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

// Checks the path just appended at paths[at..] and puts the platform's separator between its
// names. A leading "./" (as find(1) writes paths) is dropped first.
const char* CheckPath(std::string& paths, std::size_t& at) {
    while (paths.compare(at, 2, "./") == 0) at += 2;
    if (at == paths.size()) return "no file name";
    if (paths[at] == '/') return "an absolute path: only paths inside the tree can be checked";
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
// when `escaped`.
struct LineParts {
    Sha256Digest digest;
    std::string_view name;
    bool escaped = false;
};

constexpr char kNotHex[] = "not a SHA-256 checksum line: the checksum is not 64 hex digits";

// The form sha256sum --tag writes, "SHA256 (NAME) = DIGEST": the name runs to the last
// ") = ", as sha256sum -c reads it. Null, or what is wrong with the line.
const char* SplitTaggedLine(std::string_view line, LineParts& parts) {
    const std::size_t close = line.rfind(") = ");
    if (close == std::string_view::npos || close < kTag.size()) {
        return "not a SHA-256 checksum line: no \") = \" after the name";
    }
    const std::string_view digest = line.substr(close + 4);
    if (digest.size() != kHexLength || !ReadDigest(digest, parts.digest)) return kNotHex;
    parts.name = line.substr(kTag.size(), close - kTag.size());
    return nullptr;
}

// The default form, "DIGEST  NAME", or "DIGEST *NAME" with the binary marker.
const char* SplitPlainLine(std::string_view line, LineParts& parts) {
    if (!ReadDigest(line, parts.digest)) return kNotHex;
    line.remove_prefix(kHexLength);
    if (line.empty() || line.front() != ' ') {
        return "not a SHA-256 checksum line: no space after the checksum";
    }
    line.remove_prefix(1);
    if (!line.empty() && (line.front() == ' ' || line.front() == '*')) line.remove_prefix(1);
    parts.name = line;
    return nullptr;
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
    return line.starts_with(kTag) ? SplitTaggedLine(line, parts) : SplitPlainLine(line, parts);
}

// The lines of a list. sha256sum -z ends them with NUL and escapes no name: a list that holds
// a NUL byte is read that way, since no name of a list of line feeds can hold one. Otherwise a
// line may end in "\r\n".
class ListLines {
  public:
    explicit ListLines(std::string_view text)
        : m_text(text), m_end(text.find('\0') != std::string_view::npos ? '\0' : '\n') {}

    bool NulEnded() const { return m_end == '\0'; }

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
    std::size_t m_at = 0;
    long m_number = 0;
    bool m_ended = false;
};

// Appends the name of `parts` to `paths`, unescaped, and checks it as a path of the tree.
const char* AppendPath(const LineParts& parts, std::string& paths, std::size_t& at) {
    at = paths.size();
    if (!parts.escaped) {
        paths.append(parts.name);
    } else if (!Unescape(parts.name, paths)) {
        return "a backslash in the file name that is not \\\\, \\n or \\r";
    }
    return CheckPath(paths, at);
}

}  // namespace

void AppendChecksumLine(std::string& out, const Sha256Digest& digest, std::string_view path) {
    const bool escaped = NeedsEscape(path);
    if (escaped) out.push_back('\\');
    for (const unsigned char byte : digest.bytes) {
        out.push_back(kHexDigits[byte >> 4]);
        out.push_back(kHexDigits[byte & 15]);
    }
    out.append("  ");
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
    out.push_back('\n');
}

bool ParseChecksumList(std::string_view text, ChecksumList& list, ChecksumListProblem& problem) {
    // The entry of each path, by its path; keys view into list.paths, which must not move
    // while they are in use.
    std::unordered_map<std::string_view, std::size_t> entryOfPath;
    list.paths.reserve(text.size() + 1);
    auto refuse = [&problem](long line, std::string what) {
        problem.line = line;
        problem.what = std::move(what);
        return false;
    };
    ListLines lines(text);
    std::string_view line;
    long lineNumber = 0;
    while (lines.Next(line, lineNumber)) {
        line = Content(line);
        if (line.empty()) continue;
        LineParts parts;
        if (const char* fault = SplitChecksumLine(line, parts); fault != nullptr) {
            return refuse(lineNumber, fault);
        }
        const std::size_t start = list.paths.size();
        std::size_t pathAt = 0;
        if (const char* fault = AppendPath(parts, list.paths, pathAt); fault != nullptr) {
            return refuse(lineNumber, fault);
        }
        const ChecksumEntry entry{parts.digest, pathAt, list.paths.size() - pathAt, lineNumber};
        const std::string_view path(list.paths.data() + pathAt, entry.pathLength);
        const auto [seen, fresh] = entryOfPath.emplace(path, list.entries.size());
        if (!fresh) {
            // A line repeated as it stands says nothing new; one with another checksum
            // leaves the file's checksum unknown.
            const ChecksumEntry& first = list.entries[seen->second];
            if (!(first.digest == entry.digest)) {
                return refuse(lineNumber,
                              "the file is listed twice with different checksums "
                              "(also on line " +
                                  std::to_string(first.line) + ")");
            }
            list.paths.resize(start);
            continue;
        }
        list.paths.push_back('\0');
        list.entries.push_back(entry);
    }
    if (list.entries.empty()) return refuse(0, "no checksum lines");
    return true;
}

bool LooksLikeChecksumList(std::string_view head, bool whole) {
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
        anyChecksum = true;
    }
    return anyChecksum;
}
