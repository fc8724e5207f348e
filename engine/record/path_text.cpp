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

// The length (1 to 4) of the well-formed UTF-8 sequence at `text`, with its code point in
// *point; 0 when the bytes there are none: a stray continuation byte, a lead byte without its
// continuations, an overlong form, a surrogate, or a code point beyond U+10FFFF. The NUL that
// ends the text is no continuation byte, so nothing past it is read.
int DecodeUtf8(const unsigned char* text, unsigned* point) {
    const unsigned c = text[0];
    auto continues = [&](int i, unsigned low = 0x80, unsigned high = 0xBF) {
        return text[i] >= low && text[i] <= high;
    };
    if (c < 0x80) {
        *point = c;
        return 1;
    }
    if (c >= 0xC2 && c <= 0xDF && continues(1)) {
        *point = (c & 0x1Fu) << 6 | (text[1] & 0x3Fu);
        return 2;
    }
    if (c >= 0xE0 && c <= 0xEF) {
        const unsigned low = c == 0xE0 ? 0xA0 : 0x80;
        const unsigned high = c == 0xED ? 0x9F : 0xBF;  // not the surrogates U+D800-U+DFFF
        if (!continues(1, low, high) || !continues(2)) return 0;
        *point = (c & 0x0Fu) << 12 | (text[1] & 0x3Fu) << 6 | (text[2] & 0x3Fu);
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        const unsigned low = c == 0xF0 ? 0x90 : 0x80;
        const unsigned high = c == 0xF4 ? 0x8F : 0xBF;  // not beyond U+10FFFF
        if (!continues(1, low, high) || !continues(2) || !continues(3)) return 0;
        *point = (c & 0x07u) << 18 | (text[1] & 0x3Fu) << 12 | (text[2] & 0x3Fu) << 6 |
                 (text[3] & 0x3Fu);
        return 4;
    }
    return 0;
}

// The code points beyond ASCII that a name must not show as they are. A report box or
// terminal breaks a line at the C1 controls U+0080-U+009F (U+0085 is NEXT LINE, U+009B starts
// a terminal command) and at the line and paragraph separators U+2028 and U+2029. The
// bidirectional controls (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069) reorder what
// follows them in a bidi-aware terminal or box, so that a name reads as another; the
// zero-width characters (U+200B-U+200D, U+2060-U+2064, U+FEFF) show nothing at all.
bool ShownAsCodePoint(unsigned point) {
    return (point >= 0x80 && point <= 0x9F) || point == 0x2028 || point == 0x2029 ||
           point == 0x061C || (point >= 0x200B && point <= 0x200F) ||
           (point >= 0x202A && point <= 0x202E) || (point >= 0x2060 && point <= 0x2064) ||
           (point >= 0x2066 && point <= 0x2069) || point == 0xFEFF;
}

// Appends text to out at *at, escaped: control bytes, the backslash and each byte that is not
// part of well-formed UTF-8 as \xHH; the code points of ShownAsCodePoint as \uHHHH. Stops
// before overrunning `capacity`.
void AppendShown(char* out, std::size_t capacity, std::size_t* at, const char* text) {
    const unsigned char* next = reinterpret_cast<const unsigned char*>(text);
    while (*next != '\0') {
        unsigned point = 0;
        const int length = DecodeUtf8(next, &point);
        if (length > 1 && ShownAsCodePoint(point)) {
            if (*at + 6 >= capacity) return;
            std::snprintf(out + *at, 7, "\\u%04x", point & 0xFFFFu);  // all below U+10000
            *at += 6;
            next += length;
        } else if (length == 0 || point < 0x20 || point == 0x7F ||
                   (kEscapeBackslash && point == '\\')) {
            if (*at + 4 >= capacity) return;
            std::snprintf(out + *at, 5, "\\x%02x", *next);
            *at += 4;
            ++next;
        } else {
            if (*at + static_cast<std::size_t>(length) >= capacity) return;
            std::memcpy(out + *at, next, static_cast<std::size_t>(length));
            *at += static_cast<std::size_t>(length);
            next += length;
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

std::string ShownName(const char* name) {
    std::string shown(6 * std::strlen(name) + 1, '\0');
    std::size_t at = 0;
    AppendShown(shown.data(), shown.size(), &at, name);
    shown.resize(at);
    return shown;
}
