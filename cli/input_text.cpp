// Reading checksum lists and pattern files.
#include "input_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "path_text.h"

namespace {

void ReportFailure(const char* name, int error) {
    char shown[kLineCapacity];
    FormatPathLine(shown, "%s", name);  // control bytes as \xHH
    std::fprintf(stderr, "qorin-verify: %s: %s\n", shown, std::strerror(error));
}

}  // namespace

bool ReadInputBlocks(const char* name, const std::function<bool(std::string_view)>& take) {
    const bool fromStdin = std::strcmp(name, "-") == 0;
    std::FILE* in = fromStdin ? stdin : std::fopen(name, "rb");
    if (in == nullptr) {
        ReportFailure(name, errno);
        return false;
    }
    char block[64 * 1024];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, in)) > 0 && take({block, got})) {
    }
    const int error = std::ferror(in) != 0 ? errno : 0;
    if (!fromStdin) std::fclose(in);
    if (error != 0) {
        ReportFailure(name, error);
        return false;
    }
    return true;
}

bool ReadInputText(const char* name, std::string& text) {
    return ReadInputBlocks(name, [&text](std::string_view block) {
        text.append(block);
        return true;
    });
}
