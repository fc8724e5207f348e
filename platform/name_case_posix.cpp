// Names in another case on POSIX: A-Z alone; in another Unicode form through libutf8proc.
#include <utf8proc.h>

#include <cstring>

#include "name_case.h"

namespace platform {

namespace {

inline unsigned char Fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool IsAscii(const char* text) {
    for (; *text != '\0'; ++text) {
        if (static_cast<unsigned char>(*text) >= 0x80) return false;
    }
    return true;
}

inline std::uint32_t HashByte(std::uint32_t hash, unsigned char byte) {
    return (hash ^ byte) * 16777619u;
}

// Hashes a code point as its UTF-8 bytes, A-Z folded, so that an ASCII name hashes as its
// bytes do.
std::uint32_t HashCodePoint(std::uint32_t hash, utf8proc_int32_t point) {
    utf8proc_uint8_t bytes[4];
    const utf8proc_ssize_t length = utf8proc_encode_char(point, bytes);
    for (utf8proc_ssize_t i = 0; i < length; ++i) hash = HashByte(hash, Fold(bytes[i]));
    return hash;
}

// Hashes the starters (the code points of combining class 0) of the canonical decomposition
// of `point`. Names of one form and another decompose to the same code points, in which only
// the order of the combining marks between two starters may differ: their starters are the
// same, in the same order.
std::uint32_t HashStarters(std::uint32_t hash, utf8proc_int32_t point) {
    utf8proc_int32_t decomposed[32];
    int boundary = 0;
    const utf8proc_ssize_t count =
        utf8proc_decompose_char(point, decomposed, 32, UTF8PROC_DECOMPOSE, &boundary);
    if (count < 0 || count > 32) return HashCodePoint(hash, point);
    for (utf8proc_ssize_t i = 0; i < count; ++i) {
        if (utf8proc_get_property(decomposed[i])->combining_class == 0) {
            hash = HashCodePoint(hash, decomposed[i]);
        }
    }
    return hash;
}

constexpr utf8proc_option_t kComposed =
    static_cast<utf8proc_option_t>(UTF8PROC_NULLTERM | UTF8PROC_STABLE | UTF8PROC_COMPOSE);

// Room for the code points of a name in the composed form: a relative path of the longest
// length, each of its bytes a code point that may decompose into four before it is composed.
constexpr utf8proc_ssize_t kFormPoints = 4 * 4352;

// `name` in the composed form, as code points into `out`; their count, or -1 when the name is
// not UTF-8 or its form does not fit. Nothing is allocated.
utf8proc_ssize_t ComposedPoints(const char* name, utf8proc_int32_t* out) {
    const utf8proc_ssize_t count = utf8proc_decompose(
        reinterpret_cast<const utf8proc_uint8_t*>(name), 0, out, kFormPoints, kComposed);
    if (count < 0 || count > kFormPoints) return -1;
    return utf8proc_normalize_utf32(out, count, kComposed);
}

utf8proc_int32_t FoldPoint(utf8proc_int32_t point) {
    return point >= 'A' && point <= 'Z' ? point - 'A' + 'a' : point;
}

// True when both names, put in the composed form, match as written.
bool ComposedNamesMatch(const char* a, const char* b) {
    static thread_local utf8proc_int32_t formA[kFormPoints];
    static thread_local utf8proc_int32_t formB[kFormPoints];
    const utf8proc_ssize_t lengthA = ComposedPoints(a, formA);
    if (lengthA < 0 || ComposedPoints(b, formB) != lengthA) return false;
    for (utf8proc_ssize_t i = 0; i < lengthA; ++i) {
        if (FoldPoint(formA[i]) != FoldPoint(formB[i])) return false;
    }
    return true;
}

}  // namespace

bool NamesMatchAsWritten(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const unsigned char x = Fold(static_cast<unsigned char>(*a));
        if (x != Fold(static_cast<unsigned char>(*b))) return false;
        if (x == 0) return true;
    }
}

bool NamesMatch(const char* a, const char* b) {
    if (NamesMatchAsWritten(a, b)) return true;
    // Only names beyond ASCII have other forms.
    if (IsAscii(a) && IsAscii(b)) return false;
    return ComposedNamesMatch(a, b);
}

std::uint32_t CaseFoldedHash(const char* name) {
    std::uint32_t hash = 2166136261u;
    const auto* at = reinterpret_cast<const utf8proc_uint8_t*>(name);
    while (*at != '\0') {
        if (*at < 0x80) {
            hash = HashByte(hash, Fold(*at++));
            continue;
        }
        utf8proc_int32_t point = 0;
        const utf8proc_ssize_t length = utf8proc_iterate(at, -1, &point);
        if (length <= 0) {
            hash = HashByte(hash, *at++);  // a byte that is not UTF-8 stands for itself
            continue;
        }
        hash = HashStarters(hash, point);
        at += length;
    }
    return hash;
}

std::string CaseFoldedText(std::string_view text) { return std::string(text); }

std::string ComposedName(const char* name) {
    if (IsAscii(name)) return name;
    static thread_local utf8proc_int32_t form[kFormPoints];
    const utf8proc_ssize_t length = ComposedPoints(name, form);
    if (length < 0) return name;  // not UTF-8: no other form
    std::string text;
    for (utf8proc_ssize_t i = 0; i < length; ++i) {
        utf8proc_uint8_t bytes[4];
        text.append(reinterpret_cast<const char*>(bytes),
                    static_cast<std::size_t>(utf8proc_encode_char(form[i], bytes)));
    }
    return text;
}

}  // namespace platform
