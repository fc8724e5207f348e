// Writing and reading checksum lines.
#include "checksum_list.h"

#include <unordered_map>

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
    std::unordered_map<std::string_view, long> lineOfPath;
    // Keys view into list.paths, which must not move while they are in use.
    list.paths.reserve(text.size() + 1);
    auto refuse = [&problem](long line, const char* what) {
        problem.line = line;
        problem.what = what;
        return false;
    };
    long lineNumber = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;
        line.remove_prefix(first);

        const bool escaped = line.front() == '\\';
        if (escaped) line.remove_prefix(1);
        ChecksumEntry entry{};
        entry.line = lineNumber;
        if (line.starts_with(kTag)) {
            // sha256sum --tag: the name runs to the last ") = ", as sha256sum -c reads it.
            const std::size_t close = line.rfind(") = ");
            if (close == std::string_view::npos || close < kTag.size()) {
                return refuse(lineNumber,
                              "not a SHA-256 checksum line: no \") = \" after the name");
            }
            const std::string_view digest = line.substr(close + 4);
            if (digest.size() != kHexLength || !ReadDigest(digest, entry.digest)) {
                return refuse(lineNumber,
                              "not a SHA-256 checksum line: the checksum is not 64 hex digits");
            }
            line = line.substr(kTag.size(), close - kTag.size());
        } else {
            if (!ReadDigest(line, entry.digest)) {
                return refuse(lineNumber,
                              "not a SHA-256 checksum line: the checksum is not 64 hex digits");
            }
            line.remove_prefix(kHexLength);
            if (line.empty() || line.front() != ' ') {
                return refuse(lineNumber,
                              "not a SHA-256 checksum line: no space after the checksum");
            }
            line.remove_prefix(1);
            if (!line.empty() && (line.front() == ' ' || line.front() == '*'))
                line.remove_prefix(1);
        }

        std::size_t pathAt = list.paths.size();
        if (!escaped) {
            list.paths.append(line);
        } else if (!Unescape(line, list.paths)) {
            return refuse(lineNumber, "a backslash in the file name that is not \\\\, \\n or \\r");
        }
        if (const char* fault = CheckPath(list.paths, pathAt); fault != nullptr) {
            return refuse(lineNumber, fault);
        }
        entry.pathAt = pathAt;
        entry.pathLength = list.paths.size() - pathAt;
        list.paths.push_back('\0');
        const std::string_view path(list.paths.data() + pathAt, entry.pathLength);
        if (const auto [seen, fresh] = lineOfPath.emplace(path, lineNumber); !fresh) {
            problem.line = lineNumber;
            problem.what =
                "the file is listed twice (also on line " + std::to_string(seen->second) + ")";
            return false;
        }
        list.entries.push_back(entry);
    }
    if (list.entries.empty()) return refuse(0, "no checksum lines");
    return true;
}
