// The argument parser on any command line: the input is the arguments, each ended by a NUL.
// Besides not crashing: a refusal is one line that shows no control byte raw, anything else
// comes without one and names the paths its action needs, each short enough for the record and
// without its trailing separators.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "arguments.h"
#include "exclude_patterns.h"
#include "fuzz_check.h"
#include "verify_state.h"

namespace {

// A path as the parser gives it: short enough for the record, and without a trailing separator
// unless it is the root, or a drive's root ("C:/").
bool Fits(const char* path) {
    if (path == nullptr) return false;
    const std::size_t length = std::strlen(path);
    return length < kPathCapacity &&
           (length <= 1 || path[length - 1] != '/' || path[length - 2] == ':');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> texts{"qorin-verify"};
    std::string text(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at < text.size() && texts.size() < 64;) {
        const std::size_t end = std::min(text.find('\0', at), text.size());
        texts.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::vector<char*> argv;
    for (std::string& arg : texts) argv.push_back(arg.data());
    argv.push_back(nullptr);

    const CommandLine line = ParseArguments(static_cast<int>(texts.size()), argv.data());
    const std::size_t errorLength = strnlen(line.error, sizeof line.error);
    FuzzCheck(errorLength < sizeof line.error, "the refusal is NUL-terminated");
    if (line.action == CommandLine::Action::Refuse) {
        FuzzCheck(errorLength > 0, "a refusal says why");
        for (std::size_t i = 0; i < errorLength; ++i) {
            const unsigned char c = static_cast<unsigned char>(line.error[i]);
            FuzzCheck(c >= 0x20 && c != 0x7F, "a refusal is one line without control bytes");
        }
        return 0;
    }
    FuzzCheck(errorLength == 0, "a command line taken has no refusal");
    FuzzCheck(line.threads >= 0 && line.threads <= 16, "--threads is within its range");
    for (const CommandLine::Exclude& exclude : line.excludes) {
        FuzzCheck(exclude.text != nullptr, "every exclude has its text");
        FuzzCheck(exclude.fromFile || IsUsablePattern(exclude.text),
                  "every pattern taken can take an entry");
    }
    switch (line.action) {
        case CommandLine::Action::Verify:
            FuzzCheck(Fits(line.base) && Fits(line.verify), "a run of two paths has both");
            FuzzCheck(line.list == nullptr, "a run of two paths has no list");
            break;
        case CommandLine::Action::Snapshot:
            FuzzCheck(Fits(line.base) && line.list != nullptr, "a snapshot has its tree and list");
            FuzzCheck(!line.quick && !line.json, "a snapshot hashes whole files, in its format");
            break;
        case CommandLine::Action::Against:
            FuzzCheck(Fits(line.verify) && line.list != nullptr,
                      "a run against a list has its tree and list");
            FuzzCheck(!line.quick, "a run against a list hashes whole files");
            break;
        default:
            break;
    }
    return 0;
}
