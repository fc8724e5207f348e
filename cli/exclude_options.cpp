// Reading exclude patterns from the command line and from files.
#include "exclude_options.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "exclude_patterns.h"
#include "path_text.h"

namespace {

// A name or pattern shown in a diagnostic: control bytes as \xHH.
std::string Shown(std::string_view text) {
    char shown[kLineCapacity];
    FormatPathLine(shown, "%s", std::string(text.substr(0, text.find('\0'))).c_str());
    return shown;
}

bool ReadFile(const char* name, std::string& text) {
    const bool fromStdin = std::strcmp(name, "-") == 0;
    std::FILE* in = fromStdin ? stdin : std::fopen(name, "rb");
    if (in == nullptr) {
        std::fprintf(stderr, "qorin-verify: %s: %s\n", Shown(name).c_str(), std::strerror(errno));
        return false;
    }
    char block[16 * 1024];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0) text.append(block, got);
    const int error = std::ferror(in) != 0 ? errno : 0;
    if (!fromStdin) std::fclose(in);
    if (error != 0) {
        std::fprintf(stderr, "qorin-verify: %s: %s\n", Shown(name).c_str(), std::strerror(error));
        return false;
    }
    return true;
}

bool ReadPatternFile(const char* name, std::vector<std::string>& patterns) {
    std::string text;
    if (!ReadFile(name, text)) return false;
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
