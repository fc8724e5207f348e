// Names in another case on POSIX: A-Z alone.
#include "name_case.h"

namespace platform {

namespace {

inline unsigned char Fold(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

}  // namespace

bool NamesMatch(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const unsigned char x = Fold(static_cast<unsigned char>(*a));
        if (x != Fold(static_cast<unsigned char>(*b))) return false;
        if (x == 0) return true;
    }
}

std::uint32_t CaseFoldedHash(const char* name) {
    std::uint32_t hash = 2166136261u;
    for (; *name != '\0'; ++name) {
        hash = (hash ^ Fold(static_cast<unsigned char>(*name))) * 16777619u;
    }
    return hash;
}

std::string CaseFoldedText(std::string_view text) { return std::string(text); }

}  // namespace platform
