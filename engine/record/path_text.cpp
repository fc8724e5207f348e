// Path joining and the display form of paths in report lines.
#include "path_text.h"

#include <cstdio>
#include <cstring>

#include "file_system.h"

using platform::kPathSeparator;

bool JoinPath(char* out, std::size_t capacity, const char* root, const char* rel) {
    const std::size_t rootLength = std::strlen(root);
    const bool rootHasSeparator = rootLength > 0 && root[rootLength - 1] == kPathSeparator;
    const std::size_t relLength = std::strlen(rel);
    const std::size_t total = rootLength + (rootHasSeparator ? 0 : 1) + relLength;
    if (total + 1 > capacity) {
        if (capacity > 0) out[0] = '\0';
        return false;
    }
    std::memcpy(out, root, rootLength);
    std::size_t at = rootLength;
    if (!rootHasSeparator) out[at++] = kPathSeparator;
    std::memcpy(out + at, rel, relLength + 1);
    return true;
}

std::size_t JoinedLength(const char* root, std::size_t relLength) {
    const std::size_t rootLength = std::strlen(root);
    const bool rootHasSeparator = rootLength > 0 && root[rootLength - 1] == kPathSeparator;
    return rootLength + (rootHasSeparator ? 0 : 1) + relLength;
}

std::string JoinedPath(const char* root, const char* rel) {
    if (rel == nullptr) return root;
    std::string path(JoinedLength(root, std::strlen(rel)) + 1, '\0');
    JoinPath(path.data(), path.size(), root, rel);
    path.pop_back();  // the NUL
    return path;
}

namespace {

// A backslash in a name is shown escaped, unless it is the separator: where it is, no name
// can hold one.
constexpr bool kEscapeBackslash = kPathSeparator != '\\';

// The Unicode line breaks and controls beyond ASCII, as their UTF-8 bytes: the C1 controls
// U+0080-U+009F (U+0085 is NEXT LINE, U+009B starts a terminal command) and the line and
// paragraph separators U+2028 and U+2029. A report box or terminal breaks a line at them.
// The code point, or 0 when `text` does not start with one of them.
unsigned LineBreakingCodePoint(const unsigned char* text) {
    if (text[0] == 0xC2 && text[1] >= 0x80 && text[1] <= 0x9F) return text[1];
    if (text[0] == 0xE2 && text[1] == 0x80 && (text[2] == 0xA8 || text[2] == 0xA9)) {
        return 0x2000u + text[2] - 0x80u;
    }
    return 0;
}

// Appends text to out at *at with control bytes, the Unicode line breaks and the backslash
// escaped (\xHH for a byte, \uHHHH for a code point); stops before overrunning `capacity`.
void AppendShown(char* out, std::size_t capacity, std::size_t* at, const char* text) {
    while (*text != '\0') {
        const unsigned char c = static_cast<unsigned char>(*text);
        if (const unsigned point =
                LineBreakingCodePoint(reinterpret_cast<const unsigned char*>(text));
            point != 0) {
            if (*at + 6 >= capacity) return;
            std::snprintf(out + *at, 7, "\\u%04x", point);
            *at += 6;
            text += point < 0x100 ? 2 : 3;
        } else if (c < 0x20 || c == 0x7F || (kEscapeBackslash && c == '\\')) {
            if (*at + 4 >= capacity) return;
            std::snprintf(out + *at, 5, "\\x%02x", c);
            *at += 4;
            ++text;
        } else {
            if (*at + 1 >= capacity) return;
            out[(*at)++] = static_cast<char>(c);
            ++text;
        }
    }
}

}  // namespace

void FormatPathLine(char* out, const char* format, const char* path) {
    char shown[kLineCapacity - 64];
    std::size_t at = 0;
    AppendShown(shown, sizeof shown, &at, path);
    shown[at] = '\0';
    std::snprintf(out, kLineCapacity, format, shown);
}
