// Names in another case on Windows: the file system's rule, for every letter that has a case;
// in another Unicode form through the system's own NormalizeString.
#include <windows.h>

#include <vector>

#include "name_case.h"
#include "wide_path.h"

namespace platform {

namespace {

// A name longer than this is compared by its bytes with A-Z folded: no name of one folder
// entry comes near it, only whole relative paths do.
constexpr std::size_t kNameUnits = 4096;

bool IsAscii(const char* text) {
    for (; *text != '\0'; ++text) {
        if (static_cast<unsigned char>(*text) >= 0x80) return false;
    }
    return true;
}

inline unsigned char FoldAscii(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

bool AsciiMatch(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const unsigned char x = FoldAscii(static_cast<unsigned char>(*a));
        if (x != FoldAscii(static_cast<unsigned char>(*b))) return false;
        if (x == 0) return true;
    }
}

std::uint32_t HashBytes(std::uint32_t hash, const unsigned char* bytes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) hash = (hash ^ bytes[i]) * 16777619u;
    return hash;
}

// The `length` units of `text` in the composed form (NFC) into `out`; the length of that form,
// or 0 when the system cannot put them in it (a lone surrogate) or it does not fit.
int Composed(const char16_t* text, std::size_t length, char16_t* out, std::size_t capacity) {
    if (length == 0) return 0;
    const int composed = NormalizeString(NormalizationC, reinterpret_cast<const wchar_t*>(text),
                                         static_cast<int>(length), reinterpret_cast<wchar_t*>(out),
                                         static_cast<int>(capacity));
    return composed > 0 ? composed : 0;
}

}  // namespace

bool NamesMatch(const char* a, const char* b) {
    if (NamesMatchAsWritten(a, b)) return true;
    if (IsAscii(a) && IsAscii(b)) return false;
    static thread_local char16_t wideA[kNameUnits];
    static thread_local char16_t wideB[kNameUnits];
    static thread_local char16_t composedA[kNameUnits];
    static thread_local char16_t composedB[kNameUnits];
    std::size_t lengthA = 0;
    std::size_t lengthB = 0;
    if (!Utf8ToUtf16(a, wideA, kNameUnits, &lengthA) ||
        !Utf8ToUtf16(b, wideB, kNameUnits, &lengthB)) {
        return false;
    }
    const int formA = Composed(wideA, lengthA, composedA, kNameUnits);
    const int formB = Composed(wideB, lengthB, composedB, kNameUnits);
    return formA > 0 && formB > 0 &&
           CompareStringOrdinal(reinterpret_cast<const wchar_t*>(composedA), formA,
                                reinterpret_cast<const wchar_t*>(composedB), formB,
                                TRUE) == CSTR_EQUAL;
}

bool NamesMatchAsWritten(const char* a, const char* b) {
    if (IsAscii(a) || IsAscii(b)) return AsciiMatch(a, b);
    static thread_local char16_t wideA[kNameUnits];
    static thread_local char16_t wideB[kNameUnits];
    std::size_t lengthA = 0;
    std::size_t lengthB = 0;
    if (!Utf8ToUtf16(a, wideA, kNameUnits, &lengthA) ||
        !Utf8ToUtf16(b, wideB, kNameUnits, &lengthB)) {
        return AsciiMatch(a, b);
    }
    return CompareStringOrdinal(reinterpret_cast<const wchar_t*>(wideA), static_cast<int>(lengthA),
                                reinterpret_cast<const wchar_t*>(wideB), static_cast<int>(lengthB),
                                TRUE) == CSTR_EQUAL;
}

std::uint32_t CaseFoldedHash(const char* name) {
    std::uint32_t hash = 2166136261u;
    static thread_local char16_t wide[kNameUnits];
    static thread_local char16_t composed[kNameUnits];
    static thread_local char16_t upper[kNameUnits];
    std::size_t length = 0;
    // Hashed in the composed form, so that both forms of a name meet; a name the system cannot
    // compose is hashed as it is written, and matches only so.
    const char16_t* form = wide;
    if (!IsAscii(name) && Utf8ToUtf16(name, wide, kNameUnits, &length)) {
        if (const int composedLength = Composed(wide, length, composed, kNameUnits);
            composedLength > 0) {
            form = composed;
            length = static_cast<std::size_t>(composedLength);
        }
    }
    if (IsAscii(name) || length == 0 ||
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE,
                      reinterpret_cast<const wchar_t*>(form), static_cast<int>(length),
                      reinterpret_cast<wchar_t*>(upper), static_cast<int>(kNameUnits), nullptr,
                      nullptr, 0) != static_cast<int>(length)) {
        // ASCII names hash as their UTF-16 form would, so that both kinds of name meet.
        for (; *name != '\0'; ++name) {
            const unsigned char unit[2] = {FoldAscii(static_cast<unsigned char>(*name)), 0};
            hash = HashBytes(hash, unit, 2);
        }
        return hash;
    }
    return HashBytes(hash, reinterpret_cast<const unsigned char*>(upper),
                     length * sizeof(char16_t));
}

std::string CaseFoldedText(std::string_view text) {
    std::string folded(text);
    if (IsAscii(folded.c_str())) return folded;
    // A UTF-8 text never has more UTF-16 units than bytes, and the upper case of a unit is one
    // unit; the UTF-8 form of a unit takes at most three bytes.
    std::vector<char16_t> wide(folded.size() + 1);
    std::vector<char16_t> upper(folded.size() + 1);
    std::size_t length = 0;
    if (!Utf8ToUtf16(folded.c_str(), wide.data(), wide.size(), &length) || length == 0) {
        return folded;
    }
    const int mapped = LCMapStringEx(
        LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, reinterpret_cast<const wchar_t*>(wide.data()),
        static_cast<int>(length), reinterpret_cast<wchar_t*>(upper.data()),
        static_cast<int>(length), nullptr, nullptr, 0);
    if (mapped != static_cast<int>(length)) return folded;
    upper[length] = u'\0';
    std::string out(length * 3 + 1, '\0');
    if (!Utf16ToUtf8(upper.data(), out.data(), out.size())) return folded;
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

std::string ComposedName(const char* name) {
    if (IsAscii(name)) return name;
    std::size_t length = 0;
    std::vector<char16_t> wide(std::char_traits<char>::length(name) + 1);
    if (!Utf8ToUtf16(name, wide.data(), wide.size(), &length)) return name;
    // The composed form is never longer than the decomposed one, but may be longer than a
    // form that mixes them; the system says how long it would be.
    const int needed =
        NormalizeString(NormalizationC, reinterpret_cast<const wchar_t*>(wide.data()),
                        static_cast<int>(length), nullptr, 0);
    if (needed <= 0) return name;
    std::vector<char16_t> composed(static_cast<std::size_t>(needed) + 1);
    const int composedLength = Composed(wide.data(), length, composed.data(), composed.size());
    if (composedLength <= 0) return name;
    composed[static_cast<std::size_t>(composedLength)] = u'\0';
    std::string out(static_cast<std::size_t>(composedLength) * 3 + 1, '\0');
    if (!Utf16ToUtf8(composed.data(), out.data(), out.size())) return name;
    out.resize(std::char_traits<char>::length(out.c_str()));
    return out;
}

}  // namespace platform
