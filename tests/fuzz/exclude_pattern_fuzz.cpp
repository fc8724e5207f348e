// An exclude pattern against an entry, both from the input: the pattern, a NUL, the entry's
// relative path (names joined by the platform's separator), and a second NUL when the entry is
// a folder. Besides not crashing, the match takes time linear in the entry for any pattern
// (scripts/fuzz gives each input a time bound that only runaway backtracking reaches), and a
// short one without sets fares as the rules themselves, tried the slow and plain way, say.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exclude_patterns.h"
#include "file_system.h"
#include "fuzz_check.h"

namespace {

using platform::kPathSeparator;

// The rules of exclude_patterns.h for POSIX, where '/' alone separates and '\' escapes, tried
// by trying every split: whether pattern[i..] matches text[j..] whole, each answer kept.
class PlainMatch {
  public:
    PlainMatch(std::string_view pattern, std::string_view text)
        : p_(pattern), t_(text), known_((p_.size() + 1) * (t_.size() + 1), -1) {}

    bool From(std::size_t i, std::size_t j) {
        signed char& known = known_[i * (t_.size() + 1) + j];
        if (known < 0) known = Try(i, j) ? 1 : 0;
        return known == 1;
    }

  private:
    bool Try(std::size_t i, std::size_t j) {
        if (i == p_.size()) return j == t_.size();
        if (p_[i] == '*') {
            std::size_t k = i;
            while (k < p_.size() && p_[k] == '*') ++k;
            if (k - i >= 2) {
                // "**" takes any bytes; "**/" at the start or after a '/' also no folder at all.
                if (k < p_.size() && p_[k] == '/' && (i == 0 || p_[i - 1] == '/') &&
                    From(k + 1, j)) {
                    return true;
                }
                for (std::size_t s = j; s <= t_.size(); ++s) {
                    if (From(k, s)) return true;
                }
                return false;
            }
            for (std::size_t s = j;; ++s) {
                if (From(k, s)) return true;
                if (s == t_.size() || t_[s] == kPathSeparator) return false;
            }
        }
        if (j == t_.size()) return false;
        if (p_[i] == '?') return t_[j] != kPathSeparator && From(i + 1, j + 1);
        std::size_t next = i + 1;
        char c = p_[i];
        if (c == '\\' && next < p_.size()) c = p_[next++];
        if (c == '/' ? t_[j] != kPathSeparator : t_[j] != c) return false;
        return From(next, j + 1);
    }

    std::string_view p_;
    std::string_view t_;
    std::vector<signed char> known_;
};

bool PlainTakes(std::string_view pattern, std::string_view relative, bool folder) {
    bool foldersOnly = false;
    while (!pattern.empty() && pattern.back() == '/') {
        foldersOnly = true;
        pattern.remove_suffix(1);
    }
    if (foldersOnly && !folder) return false;
    const bool anchored = pattern.starts_with('/');
    if (anchored) pattern.remove_prefix(1);
    if (pattern.empty()) return false;
    if (anchored) return PlainMatch(pattern, relative).From(0, 0);
    if (pattern.find('/') == std::string_view::npos &&
        pattern.find("**") == std::string_view::npos) {
        return PlainMatch(pattern, relative.substr(relative.rfind(kPathSeparator) + 1)).From(0, 0);
    }
    PlainMatch match(pattern, relative);
    for (std::size_t j = 0; j <= relative.size(); ++j) {
        if ((j == 0 || relative[j - 1] == kPathSeparator) && match.From(0, j)) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t patternEnd = input.find('\0');
    if (patternEnd == std::string_view::npos) return 0;
    const std::string_view pattern = input.substr(0, patternEnd);
    std::string_view relative = input.substr(patternEnd + 1);
    const std::size_t relativeEnd = relative.find('\0');
    const bool folder = relativeEnd != std::string_view::npos;
    relative = relative.substr(0, relativeEnd);
    if (!IsUsablePattern(pattern)) return 0;

    const bool takes = PatternTakes(pattern, relative, folder);
    ExcludeList list({std::string(pattern)});
    FuzzCheck(list.Take(relative, folder) == (takes ? 0 : -1),
              "an exclude list takes what its pattern takes");
    FuzzCheck(!takes || folder || !pattern.ends_with('/'),
              "a pattern that ends in '/' takes folders alone");
    if (kPathSeparator == '/' && pattern.size() + relative.size() <= 96 &&
        pattern.find('[') == std::string_view::npos) {
        FuzzCheck(takes == PlainTakes(pattern, relative, folder),
                  "a pattern takes what its rules, tried the plain way, take");
    }
    return 0;
}
