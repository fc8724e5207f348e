// An exclude pattern against an entry, both from the input: the pattern, a NUL, the entry's
// relative path (names joined by the platform's separator), and a second NUL when the entry is
// a folder. Besides not crashing, the match takes time linear in the entry for any pattern:
// scripts/fuzz gives each input a time bound that only runaway backtracking reaches.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exclude_patterns.h"
#include "fuzz_check.h"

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
    return 0;
}
