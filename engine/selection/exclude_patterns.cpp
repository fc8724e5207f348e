// Matching exclude patterns against the entries of a tree.
#include "exclude_patterns.h"

#include <algorithm>
#include <array>
#include <cstdint>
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

// What one step of a pattern takes from the text.
struct Step {
    enum Kind { Byte, Separator, AnyByte, Set, Star, Across } kind;
    char byte = '\0';              // a Byte
    bool mayTakeNoFolder = false;  // an Across of "**/" at the start or after a separator
    const char* set = nullptr;     // a Set: its bytes, '[' to after ']'
    const char* setEnd = nullptr;
};

std::vector<Step> StepsOf(std::string_view glob) {
    std::vector<Step> steps;
    const char* end = glob.data() + glob.size();
    bool afterSeparator = true;  // the start counts as after one, for "**/"
    for (const char* p = glob.data(); p < end;) {
        Step step{Step::Byte};
        const bool startsAfterSeparator = afterSeparator;
        afterSeparator = false;
        if (*p == '*') {
            const char* stars = p;
            while (p < end && *p == '*') ++p;
            step.kind = p - stars >= 2 ? Step::Across : Step::Star;
            step.mayTakeNoFolder = step.kind == Step::Across && startsAfterSeparator && p < end &&
                                   PatternSeparator(*p);
        } else if (*p == '?') {
            step.kind = Step::AnyByte;
            ++p;
        } else if (const char* close = *p == '[' ? SetEnd(p, end) : nullptr; close != nullptr) {
            step.kind = Step::Set;
            step.set = p;
            step.setEnd = close;
            p = close;
        } else {
            char c = *p++;
            if (c == '\\' && !kBackslashSeparates && p < end) c = *p++;
            step.kind = PatternSeparator(c) ? Step::Separator : Step::Byte;
            step.byte = step.kind == Step::Separator ? kPathSeparator : c;
            afterSeparator = step.kind == Step::Separator;
        }
        steps.push_back(step);
    }
    return steps;
}

bool StepTakes(const Step& step, char c) {
    switch (step.kind) {
        case Step::Byte:
            return Folded(step.byte) == Folded(c);
        case Step::Separator:
            return c == kPathSeparator;
        case Step::AnyByte:
            return c != kPathSeparator;
        case Step::Set:
            return c != kPathSeparator && InSet(step.set, step.setEnd, c);
        case Step::Star:
        case Step::Across:
            break;
    }
    return false;
}

// Whether text and bytes are the same bytes, as matched (Folded).
bool SameBytes(std::string_view text, std::string_view bytes) {
    return std::equal(text.begin(), text.end(), bytes.begin(), bytes.end(),
                      [](char a, char b) { return Folded(a) == Folded(b); });
}

bool StartsWith(std::string_view text, std::string_view bytes) {
    return text.size() >= bytes.size() && SameBytes(text.substr(0, bytes.size()), bytes);
}

bool EndsWith(std::string_view text, std::string_view bytes) {
    return text.size() >= bytes.size() && SameBytes(text.substr(text.size() - bytes.size()), bytes);
}

// The byte a step of one byte takes; '\0' for any other step.
char OneByte(const Step& step) {
    if (step.kind == Step::Byte) return step.byte;
    return step.kind == Step::Separator ? kPathSeparator : '\0';
}

}  // namespace

// A pattern made ready to match, as ExcludeList keeps it. Its glob runs as a set of states, as
// bits: bit 2k is "step k reached", bit 2k+1 "the "**" of step k has taken a byte" (it may then
// no longer take no folder at all), and bit 2n, after the last of the n steps, is a match. One
// byte of the text moves every state at once through the masks below: a bounded number of
// word operations per byte and per 32 steps, with no backtracking, whatever the stars
// ("*a*a*a*a*b" against a long name once tried every split of it).
struct ExcludeList::CompiledPattern {
    bool usable = false;       // false when nothing is left to match
    bool foldersOnly = false;  // a trailing '/'
    bool anchored = false;     // a leading '/': the whole path from the root
    bool wholePath = false;    // a '/' or "**": the path from the start of one of its names
    // The bytes every text it takes starts and ends with (its steps of one byte before the first
    // other step, and after the last that may be passed by), folded, separators as the
    // platform's: most entries are turned down by them alone.
    std::string head;
    std::string tail;
    std::size_t words = 0;  // of each mask
    std::size_t matchBit = 0;
    // kMasks masks of `words` words: for each byte value, the reached steps that take it and
    // move on; then those named below.
    std::vector<std::uint64_t> masks;

    enum Mask : std::size_t {
        kStars = 256,    // the reached '*': stay on any byte but a separator
        kAcrossReached,  // the reached "**": stay on any byte, as having taken one
        kAcrossTaking,   // the "**" that have taken a byte
        kPassedEmpty,    // the reached '*' and "**", and those that took a byte: may take none
        kNoFolder,       // the reached "**/" that may take no folder
        kMasks
    };
    const std::uint64_t* Of(std::size_t mask) const { return masks.data() + mask * words; }
    void Set(std::size_t mask, std::size_t bit) {
        masks[mask * words + bit / 64] |= std::uint64_t{1} << (bit % 64);
    }

    // Adds every state that the states in `x` reach without taking a byte. Each move goes
    // forward by 1, 2 or 4 bits, so one ascending pass over the words, each to its fixed
    // point, finds them all.
    void AddEmptyMoves(std::uint64_t* x) const {
        const std::uint64_t* passed = Of(kPassedEmpty);
        const std::uint64_t* taking = Of(kAcrossTaking);
        const std::uint64_t* noFolder = Of(kNoFolder);
        std::uint64_t carried = 0;
        for (std::size_t w = 0; w < words; ++w) {
            std::uint64_t v = x[w] | carried;
            for (std::uint64_t before = 0; v != before;) {
                before = v;
                v |= (v & passed[w] & ~taking[w]) << 2 | (v & taking[w]) << 1 |
                     (v & noFolder[w]) << 4;
            }
            x[w] = v;
            carried = (v & passed[w] & ~taking[w]) >> 62 | (v & taking[w]) >> 63 |
                      (v & noFolder[w]) >> 60;
        }
    }

    // Moves the states of `now` by the byte c into `next`.
    void Take(const std::uint64_t* now, char c, std::uint64_t* next) const {
        const std::uint64_t* takes = Of(static_cast<unsigned char>(c));
        const std::uint64_t* stars = Of(kStars);
        const std::uint64_t* across = Of(kAcrossReached);
        const bool separator = c == kPathSeparator;
        std::uint64_t carried = 0;
        for (std::size_t w = 0; w < words; ++w) {
            const std::uint64_t moved = now[w] & takes[w];
            next[w] = moved << 2 | carried | (separator ? 0 : now[w] & stars[w]) |
                      ((now[w] | now[w] >> 1) & across[w]) << 1;
            carried = moved >> 62;
        }
        AddEmptyMoves(next);
    }

    // Whether the glob matches the whole text, or, `fromEachName`, the text from the start of
    // one of its names on.
    bool Matches(std::string_view text, bool fromEachName) const {
        if (!fromEachName && !StartsWith(text, head)) return false;
        if (!EndsWith(text, tail)) return false;
        constexpr std::size_t kInPlace = 4;
        std::array<std::uint64_t, 2 * kInPlace> inPlace{};
        std::vector<std::uint64_t> onHeap(words > kInPlace ? 2 * words : 0);
        std::uint64_t* now = words > kInPlace ? onHeap.data() : inPlace.data();
        std::uint64_t* next = now + words;
        for (std::size_t t = 0;; ++t) {
            if (t == 0 || (fromEachName && text[t - 1] == kPathSeparator)) {
                now[0] |= 1;
                AddEmptyMoves(now);
            }
            if (t == text.size()) return (now[matchBit / 64] >> (matchBit % 64) & 1) != 0;
            if (!fromEachName && std::all_of(now, now + words, [](auto w) { return w == 0; })) {
                return false;
            }
            Take(now, text[t], next);
            std::swap(now, next);
        }
    }

    bool Takes(std::string_view relative, bool folder) const {
        if (!usable || (foldersOnly && !folder)) return false;
        if (anchored) return Matches(relative, false);
        if (!wholePath) {
            const std::size_t last = relative.rfind(kPathSeparator);
            return Matches(last == std::string_view::npos ? relative : relative.substr(last + 1),
                           false);
        }
        return Matches(relative, true);
    }
};

namespace {

using CompiledPattern = ExcludeList::CompiledPattern;

// `pattern` folded as the paths it is matched against are (platform::CaseFoldedText).
CompiledPattern Compile(std::string_view pattern) {
    CompiledPattern compiled;
    const char* p = pattern.data();
    const char* pe = p + pattern.size();
    while (pe > p && PatternSeparator(pe[-1])) {
        compiled.foldersOnly = true;
        --pe;
    }
    compiled.anchored = p < pe && PatternSeparator(*p);
    if (compiled.anchored) ++p;
    compiled.usable = p < pe;
    compiled.wholePath = compiled.anchored;
    for (const char* q = p; q < pe && !compiled.wholePath; ++q) {
        compiled.wholePath = PatternSeparator(*q) || (*q == '*' && q + 1 < pe && q[1] == '*');
    }
    const std::vector<Step> steps = StepsOf(std::string_view(p, pe - p));
    for (std::size_t k = 0; k < steps.size() && OneByte(steps[k]) != '\0'; ++k) {
        compiled.head.push_back(OneByte(steps[k]));
    }
    for (std::size_t k = steps.size(); k > 0 && OneByte(steps[k - 1]) != '\0'; --k) {
        // A separator after "**" that may take no folder may be passed by.
        if (k >= 2 && steps[k - 2].mayTakeNoFolder) break;
        compiled.tail.insert(compiled.tail.begin(), OneByte(steps[k - 1]));
    }
    compiled.matchBit = 2 * steps.size();
    compiled.words = compiled.matchBit / 64 + 1;
    compiled.masks.assign(CompiledPattern::kMasks * compiled.words, 0);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const Step& step = steps[k];
        if (step.kind == Step::Star) {
            compiled.Set(CompiledPattern::kStars, 2 * k);
            compiled.Set(CompiledPattern::kPassedEmpty, 2 * k);
        } else if (step.kind == Step::Across) {
            compiled.Set(CompiledPattern::kAcrossReached, 2 * k);
            compiled.Set(CompiledPattern::kAcrossTaking, 2 * k + 1);
            compiled.Set(CompiledPattern::kPassedEmpty, 2 * k);
            compiled.Set(CompiledPattern::kPassedEmpty, 2 * k + 1);
            if (step.mayTakeNoFolder) compiled.Set(CompiledPattern::kNoFolder, 2 * k);
        } else {
            for (int c = 0; c < 256; ++c) {
                if (StepTakes(step, static_cast<char>(c))) compiled.Set(c, 2 * k);
            }
        }
    }
    return compiled;
}

}  // namespace

bool PatternTakes(std::string_view pattern, std::string_view relative, bool folder) {
    if (!kNamesIgnoreCase) return Compile(pattern).Takes(relative, folder);
    return Compile(platform::CaseFoldedText(pattern))
        .Takes(platform::CaseFoldedText(relative), folder);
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
        compiled_.push_back(Compile(platform::CaseFoldedText(pattern)));
    }
    ResetCounts();
}

ExcludeList::~ExcludeList() = default;

int ExcludeList::Take(std::string_view relative, bool folder) {
    std::string foldedRelative;
    if (kNamesIgnoreCase) {
        foldedRelative = platform::CaseFoldedText(relative);
        relative = foldedRelative;
    }
    for (std::size_t i = 0; i < compiled_.size(); ++i) {
        if (compiled_[i].Takes(relative, folder)) {
            counts_[i].fetch_add(1, std::memory_order_relaxed);
            return static_cast<int>(i);
        }
    }
    return -1;
}

void ExcludeList::ResetCounts() {
    for (std::size_t i = 0; i < patterns_.size(); ++i) counts_[i].store(0);
}
