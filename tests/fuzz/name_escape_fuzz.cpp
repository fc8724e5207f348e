// The two escapings of names against their inverses. A report line shows a name with control
// bytes, bytes that are no UTF-8 and the backslash as \xHH, and line breaks, bidi controls and
// zero-width characters as \uHHHH: the line must hold none of them raw, and undoing the escapes
// must give the name back. A checksum line escapes a name
// with a line end or a backslash in it: the reader must give back the name that was written.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "checksum_list.h"
#include "file_system.h"
#include "fuzz_check.h"
#include "path_text.h"

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The number that `digits` hex digits at text spell; -1 when they are not all hex digits.
long HexNumber(std::string_view text, std::size_t digits) {
    if (text.size() < digits) return -1;
    long value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const int digit = HexValue(text[i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

void AppendUtf8(std::string& out, unsigned long point) {
    if (point < 0x80) {
        out.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (point >> 6)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
}

// The name a shown name stands for: every \xHH a byte, every \uHHHH a code point in UTF-8.
std::string Unshown(std::string_view shown) {
    std::string name;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != '\\') {
            name.push_back(shown[i]);
            continue;
        }
        const std::string_view rest = shown.substr(i + 1);
        const bool byte = rest.starts_with('x');
        const long value = HexNumber(rest.substr(1), byte ? 2 : 4);
        FuzzCheck((byte || rest.starts_with('u')) && value >= 0,
                  "a backslash in a report line starts \\xHH or \\uHHHH");
        if (byte) {
            name.push_back(static_cast<char>(value));
        } else {
            AppendUtf8(name, static_cast<unsigned long>(value));
        }
        i += byte ? 3 : 5;
    }
    return name;
}

// The length of the well-formed UTF-8 sequence at text[at] and its code point; 0 for none.
std::size_t Utf8At(std::string_view text, std::size_t at, unsigned long& point) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    const std::size_t length = c < 0x80                 ? 1
                               : c >= 0xC2 && c <= 0xDF ? 2
                               : c >= 0xE0 && c <= 0xEF ? 3
                               : c >= 0xF0 && c <= 0xF4 ? 4
                                                        : 0;
    if (length == 0 || at + length > text.size()) return 0;
    point = length == 1 ? c : c & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        point = point << 6 | (next & 0x3F);
    }
    constexpr unsigned long kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kLeast[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
        return 0;
    }
    return length;
}

// Whether a character breaks a line, drives a terminal, reorders a line or shows nothing: the
// controls, the line and paragraph separators, the bidirectional controls and the zero-width
// characters.
bool Misleads(unsigned long point) {
    return point < 0x20 || (point >= 0x7F && point <= 0x9F) || point == 0x2028 || point == 0x2029 ||
           point == 0x061C || (point >= 0x200B && point <= 0x200F) ||
           (point >= 0x202A && point <= 0x202E) || (point >= 0x2060 && point <= 0x2064) ||
           (point >= 0x2066 && point <= 0x2069) || point == 0xFEFF;
}

// Whether a report line is well-formed UTF-8 without a character that Misleads.
bool ShowsPlainly(std::string_view line) {
    for (std::size_t at = 0; at < line.size();) {
        unsigned long point = 0;
        const std::size_t length = Utf8At(line, at, point);
        if (length == 0 || Misleads(point)) return false;
        at += length;
    }
    return true;
}

// Whether the reader of a checksum list takes `path` as it stands: names neither empty nor
// "." or "..", no NUL, not absolute.
bool ListablePath(std::string_view path) {
    if (path.empty() || path.find('\0') != std::string_view::npos) return false;
    std::size_t begin = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != platform::kPathSeparator) continue;
        const std::string_view name = path.substr(begin, i - begin);
        if (name.empty() || name == "." || name == "..") return false;
        begin = i + 1;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string path(input.substr(0, platform::kMaxPathBytes));

    // FormatPathLine takes a C string: the name up to its first NUL.
    const std::string name = path.substr(0, path.find('\0'));
    static char line[kLineCapacity];
    FormatPathLine(line, "FILE: %s", name.c_str());
    const std::string_view shown(line);
    FuzzCheck(shown.starts_with("FILE: "), "the line keeps its format");
    FuzzCheck(ShowsPlainly(shown),
              "a report line is UTF-8 without controls, line breaks, bidi controls or "
              "zero-width characters");
    FuzzCheck(Unshown(shown.substr(6)) == name, "a report line gives its name back");

    if (ListablePath(path)) {
        Sha256Digest digest{};
        std::memcpy(digest.bytes, input.data(), std::min<std::size_t>(size, sizeof digest.bytes));
        for (const ChecksumLineForm form : {ChecksumLineForm::Plain, ChecksumLineForm::Tagged}) {
            std::string written;
            AppendChecksumLine(written, digest, path, form);
            ChecksumList list;
            ChecksumListProblem problem;
            FuzzCheck(ParseChecksumList(written, list, problem), "a written checksum line parses");
            FuzzCheck(list.Count() == 1, "a checksum line is one entry");
            FuzzCheck(list.digests[0] == digest, "a checksum line gives its checksum back");
            FuzzCheck(std::string_view(list.Path(0), list.PathLength(0)) == path,
                      "a checksum line gives its path back");
        }
    }
    return 0;
}
