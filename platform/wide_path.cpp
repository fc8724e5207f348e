// UTF-8 and UTF-16 paths for the Win32 W functions.
#include "wide_path.h"

#include <cstdint>

namespace platform {

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

bool IsDriveLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Decodes one code point at `text`, advancing it; false for a malformed or overlong sequence.
// Surrogate code points are let through: the caller decides about them.
bool DecodeOne(const unsigned char*& text, char32_t* point) {
    const unsigned char lead = *text;
    int extra = 0;
    char32_t value = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        *point = lead;
        ++text;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, value = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, value = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, value = lead & 0x07, least = 0x10000;
    } else {
        return false;
    }
    for (int i = 1; i <= extra; ++i) {
        if ((text[i] & 0xC0) != 0x80) return false;  // also stops at the NUL
        value = (value << 6) | (text[i] & 0x3F);
    }
    if (value < least || value > 0x10FFFF) return false;
    text += 1 + extra;
    *point = value;
    return true;
}

}  // namespace

bool Utf8ToUtf16(const char* text, char16_t* out, std::size_t capacity, std::size_t* length) {
    const unsigned char* at = reinterpret_cast<const unsigned char*>(text);
    std::size_t written = 0;
    bool afterHighSurrogate = false;
    auto fail = [&] {
        if (capacity > 0) out[0] = u'\0';
        *length = 0;
        return false;
    };
    while (*at != '\0') {
        char32_t point;
        if (!DecodeOne(at, &point)) return fail();
        // A high and a low surrogate in a row are one character spelt the long way: its
        // four-byte form is the only one accepted, so that one name has one spelling.
        if (afterHighSurrogate && IsLowSurrogate(point)) return fail();
        afterHighSurrogate = IsHighSurrogate(point);
        const std::size_t units = point >= 0x10000 ? 2 : 1;
        if (written + units + 1 > capacity) return fail();
        if (units == 2) {
            out[written++] = static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
            out[written++] = static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
        } else {
            out[written++] = static_cast<char16_t>(point);
        }
    }
    out[written] = u'\0';
    *length = written;
    return true;
}

bool Utf16ToUtf8(const char16_t* text, char* out, std::size_t capacity) {
    std::size_t written = 0;
    for (std::size_t i = 0; text[i] != u'\0'; ++i) {
        char32_t point = text[i];
        if (IsHighSurrogate(point) && IsLowSurrogate(text[i + 1])) {
            point = 0x10000 + ((point - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        unsigned char bytes[4];
        std::size_t count = 0;
        if (point < 0x80) {
            bytes[count++] = static_cast<unsigned char>(point);
        } else if (point < 0x800) {
            bytes[count++] = static_cast<unsigned char>(0xC0 | (point >> 6));
            bytes[count++] = static_cast<unsigned char>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            bytes[count++] = static_cast<unsigned char>(0xE0 | (point >> 12));
            bytes[count++] = static_cast<unsigned char>(0x80 | ((point >> 6) & 0x3F));
            bytes[count++] = static_cast<unsigned char>(0x80 | (point & 0x3F));
        } else {
            bytes[count++] = static_cast<unsigned char>(0xF0 | (point >> 18));
            bytes[count++] = static_cast<unsigned char>(0x80 | ((point >> 12) & 0x3F));
            bytes[count++] = static_cast<unsigned char>(0x80 | ((point >> 6) & 0x3F));
            bytes[count++] = static_cast<unsigned char>(0x80 | (point & 0x3F));
        }
        if (written + count + 1 > capacity) {
            if (capacity > 0) out[0] = '\0';
            return false;
        }
        for (std::size_t b = 0; b < count; ++b) out[written++] = static_cast<char>(bytes[b]);
    }
    out[written] = '\0';
    return true;
}

PathAnchor AnchorOf(const char16_t* path) {
    if (IsSeparator(path[0]) && IsSeparator(path[1])) {
        if ((path[2] == u'?' || path[2] == u'.') && IsSeparator(path[3])) {
            return PathAnchor::Verbatim;
        }
        return PathAnchor::Unc;
    }
    if (IsSeparator(path[0])) return PathAnchor::RootRelative;
    if (IsDriveLetter(path[0]) && path[1] == u':') {
        return IsSeparator(path[2]) ? PathAnchor::Drive : PathAnchor::DriveRelative;
    }
    return PathAnchor::Relative;
}

bool IsUncShareRoot(const char16_t* path) {
    if (AnchorOf(path) != PathAnchor::Unc) return false;
    // \\server\share or \\server\share\ : two names after the leading pair, nothing after.
    std::size_t i = 2;
    for (int name = 0; name < 2; ++name) {
        const std::size_t start = i;
        while (path[i] != u'\0' && !IsSeparator(path[i])) ++i;
        if (i == start) return false;
        if (name == 0) {
            if (path[i] == u'\0') return false;
            ++i;
        }
    }
    return path[i] == u'\0' || (IsSeparator(path[i]) && path[i + 1] == u'\0');
}

bool FormLongPath(const char16_t* full, char16_t* out, std::size_t capacity) {
    std::size_t length = 0;
    while (full[length] != u'\0') ++length;
    const PathAnchor anchor = AnchorOf(full);
    // Only a full path can take the prefix, which turns off every normalisation.
    const bool prefix =
        length >= kLongPathFrom && (anchor == PathAnchor::Drive || anchor == PathAnchor::Unc);
    // \\server\share\x becomes \\?\UNC\server\share\x: the prefix replaces the leading "\\".
    const char16_t* head = !prefix ? u"" : anchor == PathAnchor::Unc ? u"\\\\?\\UNC" : u"\\\\?\\";
    const std::size_t skip = prefix && anchor == PathAnchor::Unc ? 1 : 0;
    std::size_t headLength = 0;
    while (head[headLength] != u'\0') ++headLength;
    if (headLength + length - skip + 1 > capacity) {
        if (capacity > 0) out[0] = u'\0';
        return false;
    }
    std::size_t at = 0;
    for (std::size_t i = 0; i < headLength; ++i) out[at++] = head[i];
    // In the \\?\ form '/' is an ordinary character: every separator is written as '\'.
    for (std::size_t i = skip; i < length; ++i) {
        out[at++] = prefix && full[i] == u'/' ? u'\\' : full[i];
    }
    out[at] = u'\0';
    return true;
}

}  // namespace platform
