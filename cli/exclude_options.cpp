// Reading exclude patterns from the command line and from files.
#include "exclude_options.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "exclude_patterns.h"
#include "input_text.h"
#include "path_text.h"

namespace {

// A name or pattern shown in a diagnostic: control bytes as \xHH.
std::string Shown(std::string_view text) {
    char shown[kLineCapacity];
    FormatPathLine(shown, "%s", std::string(text.substr(0, text.find('\0'))).c_str());
    return shown;
}

bool ReadPatternFile(const char* name, std::vector<std::string>& patterns) {
    std::string text;
    if (!ReadInputText(name, text)) return false;
    std::string_view rest = text;
    for (long number = 1; !rest.empty(); ++number) {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (!IsUsablePattern(line)) {
            std::fprintf(stderr, "qorin-verify: %s:%ld: '%s' is no pattern of a name or a path\n",
                         Shown(name).c_str(), number, Shown(line).c_str());
            return false;
        }
        patterns.emplace_back(line);
    }
    return true;
}

}  // namespace

bool GatherExcludes(const CommandLine& line, std::vector<std::string>& patterns) {
    for (const CommandLine::Exclude& exclude : line.excludes) {
        if (!exclude.fromFile) {
            patterns.emplace_back(exclude.text);
        } else if (!ReadPatternFile(exclude.text, patterns)) {
            return false;
        }
    }
    return true;
}
