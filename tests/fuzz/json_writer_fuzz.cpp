// The JSON writer on events whose names and texts come from the input: a problem (its kind, path,
// relative path and failure), an exclude note (its pattern) and an end. Every object it writes
// must parse back with nlohmann/json, and every name must come back with its exact bytes: from
// the string itself where the name is UTF-8, from its base64 "_bytes" where it is not.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "json_report.h"
#include "run_events.h"

namespace {

using Json = nlohmann::json;

int output = -1;  // what the writer's standard output lands in

std::string Unbase64(const std::string& text) {
    constexpr std::string_view kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    FuzzCheck(text.size() % 4 == 0, "base64 comes in groups of four");
    std::string bytes;
    unsigned bits = 0;
    int held = 0;
    for (const char c : text) {
        if (c == '=') break;
        const std::size_t digit = kDigits.find(c);
        FuzzCheck(digit != std::string_view::npos, "base64 holds only its digits");
        bits = bits << 6 | static_cast<unsigned>(digit);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes.push_back(static_cast<char>(bits >> held & 0xFF));
        }
    }
    return bytes;
}

// The exact bytes of the name under `key` of an object.
std::string NameOf(const Json& object, const std::string& key) {
    FuzzCheck(object.contains(key) && object[key].is_string(), "a name is a string");
    const std::string shown = object[key].get<std::string>();
    if (!object.contains(key + "_bytes")) return shown;
    return Unbase64(object[key + "_bytes"].get<std::string>());
}

// Every object the writer wrote since the last call, parsed.
std::vector<Json> WrittenObjects() {
    std::fflush(stdout);
    const off_t length = lseek(output, 0, SEEK_END);
    std::string text(static_cast<std::size_t>(length), '\0');
    FuzzCheck(pread(output, text.data(), text.size(), 0) == length, "the output reads back");
    FuzzCheck(ftruncate(output, 0) == 0, "the output empties");
    std::rewind(stdout);
    std::vector<Json> objects;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find('\n', at);
        FuzzCheck(end != std::string::npos, "every object ends its line");
        const Json object = Json::parse(text.substr(at, end - at), nullptr, false);
        FuzzCheck(!object.is_discarded() && object.is_object(), "every line is a JSON object");
        objects.push_back(object);
        at = end + 1;
    }
    return objects;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Standard output into memory; the diagnostics each failure also gets go nowhere (the
    // stream alone: libFuzzer and the sanitizers write to the descriptor).
    output = memfd_create("json-writer", 0);
    FuzzCheck(output >= 0 && dup2(output, STDOUT_FILENO) >= 0, "standard output goes to memory");
    stderr = std::fopen("/dev/null", "w");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // A kind, then path, relative path, failure path, failure text and pattern, NUL-ended.
    const int kind = data[0] % static_cast<int>(LineKind::SameFile) + 1;
    const bool failed = (data[1] & 1) != 0;
    std::vector<std::string> fields;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 2, size - 2);
    for (std::size_t at = 0; fields.size() < 5;) {
        const std::size_t end = std::min(rest.find('\0', at), rest.size());
        fields.emplace_back(at < rest.size() ? rest.substr(at, end - at) : std::string_view());
        at = end + 1;
    }
    const std::string& path = fields[0];
    const std::string& relative = fields[1];
    const std::string& failedPath = fields[2];
    const std::string& reason = fields[3];
    const std::string& pattern = fields[4];

    JsonWriter writer;
    ProblemEvent problem;
    problem.kind = static_cast<LineKind>(kind);
    problem.text = path.c_str();
    problem.path = path.c_str();
    problem.relative = relative.c_str();
    problem.reason = static_cast<BadReason>(data[1] >> 1 & 3);
    problem.baseSize = data[1] >> 3;
    if (failed) problem.failure = {5, nullptr, failedPath.c_str(), reason.c_str()};
    writer.Problem(problem);
    writer.Note({NoteKind::Excluded, reason.c_str(), size, nullptr, pattern.c_str()});
    writer.End({RunOutcome::Completed, relative.c_str(), {}});

    const std::vector<Json> objects = WrittenObjects();
    FuzzCheck(objects.size() == 3, "one object for each event");
    const Json& written = objects[0];
    FuzzCheck(NameOf(written, "path") == path, "a problem's path comes back");
    FuzzCheck(NameOf(written, "relative") == relative, "a problem's relative path comes back");
    if (failed) FuzzCheck(NameOf(written, "failed_path") == failedPath, "a failed path comes back");
    FuzzCheck(NameOf(objects[1], "pattern") == pattern, "a pattern comes back");
    FuzzCheck(objects[1]["entries"] == size, "a pattern's count comes back");
    FuzzCheck(objects[2]["type"] == "end" && objects[2]["outcome"] == "completed",
              "the end comes back");
    return 0;
}
