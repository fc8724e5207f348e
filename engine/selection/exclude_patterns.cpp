// Matching exclude patterns against the entries of a tree.
#include "exclude_patterns.h"

#include <algorithm>
#include <utility>

#include "file_system.h"
#include "name_case.h"

using platform::kNamesIgnoreCase;
using platform::kPathSeparator;

namespace {

// On Windows '\' separates names in a pattern, as in the paths themselves; elsewhere it escapes.
constexpr bool kBackslashSeparates = kPathSeparator == '\\';

bool PatternSeparator(char c) { return c == '/' || (kBackslashSeparates && c == '\\'); }

char Folded(char c) { return kNamesIgnoreCase && c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// The end of the set that starts at p ('['): the position after its ']', or nullptr when it
// has none, and the '[' is then a plain byte. A ']' first in the set is one of its members.
const char* SetEnd(const char* p, const char* end) {
    const char* q = p + 1;
    if (q < end && (*q == '!' || *q == '^')) ++q;
    if (q < end && *q == ']') ++q;
    while (q < end && *q != ']') ++q;
    return q < end ? q + 1 : nullptr;
}

bool InRange(unsigned char c, unsigned char low, unsigned char high) {
    if (low <= c && c <= high) return true;
    if (!kNamesIgnoreCase) return false;
    const unsigned char other = c >= 'a' && c <= 'z'   ? c - 'a' + 'A'
                                : c >= 'A' && c <= 'Z' ? c - 'A' + 'a'
                                                       : c;
    return low <= other && other <= high;
}

// Whether c is one of the set from p ('[') to setEnd (after its ']').
bool InSet(const char* p, const char* setEnd, char c) {
    const char* q = p + 1;
    const bool negated = *q == '!' || *q == '^';
    if (negated) ++q;
    const char* close = setEnd - 1;
    bool found = false;
    // The first member may be ']'; "a-z" is a range; a '-' first or last is itself.
    do {
        const unsigned char low = static_cast<unsigned char>(*q);
        unsigned char high = low;
        if (q + 2 < close && q[1] == '-') {
            high = static_cast<unsigned char>(q[2]);
            q += 3;
        } else {
            ++q;
        }
        found = found || InRange(static_cast<unsigned char>(c), low, high);
    } while (q < close);
    return found != negated;
}

// How a pattern fares against a text. Besides a match or not: AbortAll when the text ran out
// before the pattern did, so that no later start of the text can match either, and
// AbortToAcross when a '*' met a separator it cannot cross, so that only a "**" before it may
// still match by taking more. They keep a pattern of many stars from trying every split of a
// long name ("*a*a*a*a*b").
enum class Match { No, Yes, AbortAll, AbortToAcross };

// How the pattern from p to pe fares against the whole of the text from t to te; `start` is
// the pattern's first byte, so that a "**" at its start may match no folder at all.
Match Glob(const char* start, const char* p, const char* pe, const char* t, const char* te) {
    while (p < pe) {
        if (*p == '*') {
            const char* stars = p;
            while (p < pe && *p == '*') ++p;
            const bool across = p - stars >= 2;
            if (p == pe) {
                const bool oneName = std::find(t, te, kPathSeparator) == te;
                return across || oneName ? Match::Yes : Match::No;
            }
            // "a/**/b" takes "a/b" too: the "**" and the separator after it match no name.
            if (across && PatternSeparator(*p) && (stars == start || PatternSeparator(stars[-1])) &&
                Glob(start, p + 1, pe, t, te) == Match::Yes) {
                return Match::Yes;
            }
            for (const char* s = t; s < te; ++s) {
                const Match rest = Glob(start, p, pe, s, te);
                if (rest != Match::No && (!across || rest != Match::AbortToAcross)) return rest;
                if (!across && *s == kPathSeparator) return Match::AbortToAcross;
            }
            return Match::AbortAll;
        }
        if (t == te) return Match::AbortAll;
        if (*p == '?') {
            if (*t == kPathSeparator) return Match::No;
            ++p;
            ++t;
            continue;
        }
        if (*p == '[') {
            if (const char* end = SetEnd(p, pe); end != nullptr) {
                if (*t == kPathSeparator || !InSet(p, end, *t)) return Match::No;
                p = end;
                ++t;
                continue;
            }
        }
        char c = *p;
        if (c == '\\' && !kBackslashSeparates && p + 1 < pe) c = *++p;
        if (PatternSeparator(c) ? *t != kPathSeparator : Folded(c) != Folded(*t)) return Match::No;
        ++p;
        ++t;
    }
    return t == te ? Match::Yes : Match::No;
}

bool Matches(const char* p, const char* pe, const char* t, const char* te) {
    return Glob(p, p, pe, t, te) == Match::Yes;
}

// PatternTakes on a pattern and a path folded alike (platform::CaseFoldedText).
bool FoldedPatternTakes(std::string_view pattern, std::string_view relative, bool folder) {
    const char* p = pattern.data();
    const char* pe = p + pattern.size();
    bool foldersOnly = false;
    while (pe > p && PatternSeparator(pe[-1])) {
        foldersOnly = true;
        --pe;
    }
    if (foldersOnly && !folder) return false;
    const bool anchored = p < pe && PatternSeparator(*p);
    if (anchored) ++p;
    if (p == pe) return false;
    bool wholePath = anchored;
    for (const char* q = p; q < pe && !wholePath; ++q) {
        wholePath = PatternSeparator(*q) || (*q == '*' && q + 1 < pe && q[1] == '*');
    }
    const char* t = relative.data();
    const char* te = t + relative.size();
    if (anchored) return Matches(p, pe, t, te);
    if (!wholePath) {
        const std::size_t last = relative.rfind(kPathSeparator);
        return Matches(p, pe, last == std::string_view::npos ? t : t + last + 1, te);
    }
    // From the start of each name on.
    for (const char* s = t;;) {
        if (Matches(p, pe, s, te)) return true;
        while (s < te && *s != kPathSeparator) ++s;
        if (s == te) return false;
        ++s;
    }
}

}  // namespace

bool PatternTakes(std::string_view pattern, std::string_view relative, bool folder) {
    if (!kNamesIgnoreCase) return FoldedPatternTakes(pattern, relative, folder);
    return FoldedPatternTakes(platform::CaseFoldedText(pattern), platform::CaseFoldedText(relative),
                              folder);
}

bool IsUsablePattern(std::string_view pattern) {
    if (pattern.find('\0') != std::string_view::npos) return false;
    for (const char c : pattern) {
        if (!PatternSeparator(c)) return true;
    }
    return false;
}

ExcludeList::ExcludeList(std::vector<std::string> patterns)
    : patterns_(std::move(patterns)), counts_(new std::atomic<int>[patterns_.size()]) {
    for (const std::string& pattern : patterns_) {
        foldedPatterns_.push_back(platform::CaseFoldedText(pattern));
    }
    ResetCounts();
}

int ExcludeList::Take(std::string_view relative, bool folder) {
    std::string foldedRelative;
    if (kNamesIgnoreCase) {
        foldedRelative = platform::CaseFoldedText(relative);
        relative = foldedRelative;
    }
    for (std::size_t i = 0; i < foldedPatterns_.size(); ++i) {
        if (FoldedPatternTakes(foldedPatterns_[i], relative, folder)) {
            counts_[i].fetch_add(1, std::memory_order_relaxed);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void ExcludeList::ResetCounts() {
    for (std::size_t i = 0; i < patterns_.size(); ++i) counts_[i].store(0);
}
