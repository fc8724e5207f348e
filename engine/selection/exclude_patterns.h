// Patterns of entries a run leaves out of both trees, with the glob rules users know from
// rsync and diff -x.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Whether `pattern` takes the entry at `relative` (its path below the tree's root, names
// joined by kPathSeparator), which is a folder or not:
// - a pattern without '/' (a trailing one aside) and without "**" matches the entry's name, at
//   any depth;
// - any other matches the path from the start of one of its names on ("docs/old" takes
//   "a/docs/old"), or, when it starts with '/', the whole path from the root;
// - '*' matches any bytes within one name, '?' one byte, "[a-z_]" one byte of a set ("[!...]"
//   or "[^...]": one byte not in it), "**" any bytes across names ("a/**/b" takes "a/b" too);
//   on POSIX '\' takes the next byte as it is, on Windows it separates names as '/' does;
// - a trailing '/' takes folders alone.
// Names are matched as bytes; on Windows without regard to the case of any letter, as the file
// system takes them ("*.JPG" takes "photo.jpg", "Über" takes "über").
bool PatternTakes(std::string_view pattern, std::string_view relative, bool folder);

// False for a pattern that can take no entry: an empty one, one of separators alone, one
// holding a NUL byte.
bool IsUsablePattern(std::string_view pattern);

// The patterns of a run, each with the number of entries it took since the counts were reset.
// An entry counts for the first pattern that takes it.
class ExcludeList {
  public:
    explicit ExcludeList(std::vector<std::string> patterns);
    ~ExcludeList();

    // The first pattern that takes the entry, its count raised by one; -1 when none does.
    // Both trees' threads may call it at once.
    int Take(std::string_view relative, bool folder);
    void ResetCounts();

    std::size_t Size() const { return patterns_.size(); }
    const std::string& Pattern(std::size_t i) const { return patterns_[i]; }
    int Count(std::size_t i) const { return counts_[i].load(std::memory_order_relaxed); }

    // A pattern as it is matched: folded as the paths are (platform::CaseFoldedText) and made
    // ready once, its match bounded by its length times the path's.
    struct CompiledPattern;

  private:
    std::vector<std::string> patterns_;
    std::vector<CompiledPattern> compiled_;
    std::unique_ptr<std::atomic<int>[]> counts_;
};
