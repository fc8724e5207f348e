// Writing the report as JSON Lines. Names are bytes and JSON strings are Unicode: a name that
// is valid UTF-8 goes as it is; any other also goes base64-encoded, so nothing is lost.
#include "json_report.h"

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "base64.h"
#include "exclude_patterns.h"
#include "line_printer.h"
#include "run_summary.h"

namespace {

// Keys stay in the order they are put, "type" first, for people who read the lines too.
using Json = nlohmann::ordered_json;

const char* TypeOf(LineKind kind) {
    switch (kind) {
        case LineKind::Begin:
            return "begin";
        case LineKind::MissingFolder:
            return "missing_folder";
        case LineKind::ExtraFolder:
            return "extra_folder";
        case LineKind::MissingFile:
            return "missing_file";
        case LineKind::ExtraFile:
            return "extra_file";
        case LineKind::BadFile:
            return "bad_file";
        case LineKind::CannotListFolder:
            return "cannot_list_folder";
        case LineKind::PathTooLong:
            return "path_too_long";
        case LineKind::LinkLoopDiffers:
            return "link_loop_differs";
        case LineKind::CaseDiffers:
            return "case_differs";
        case LineKind::FormDiffers:
            return "form_differs";
        case LineKind::MovedFile:
            return "moved";
        case LineKind::MetadataDiffers:
            return "metadata_differs";
        case LineKind::SameFile:
            return "same_file";
        case LineKind::Note:
            return "note";
        case LineKind::Excluded:
            return "excluded";
        case LineKind::Closing:
            return "end";
        case LineKind::CorruptFile:
            return "corrupt_file";
    }
    return "note";
}

const char* OutcomeName(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::Completed:
            return "completed";
        case RunOutcome::StoppedByUser:
            return "stopped";
        case RunOutcome::BasePathUnreadable:
            return "base_unreadable";
        case RunOutcome::VerifyPathUnreadable:
            return "verify_unreadable";
        case RunOutcome::KindMismatch:
            return "file_against_folder";
        case RunOutcome::OutOfMemory:
            return "not_enough_memory";
        case RunOutcome::BaseTooManyFolders:
            return "base_too_many_folders";
        case RunOutcome::VerifyTooManyFolders:
            return "verify_too_many_folders";
        case RunOutcome::BaseTooManyFiles:
            return "base_too_many_files";
        case RunOutcome::VerifyTooManyFiles:
            return "verify_too_many_files";
        case RunOutcome::BasePathTooLong:
            return "base_path_too_long";
        case RunOutcome::VerifyPathTooLong:
            return "verify_path_too_long";
        case RunOutcome::WorkerNotStarted:
            return "worker_not_started";
        case RunOutcome::ReportNotWritten:
            return "report_not_written";
        case RunOutcome::ListNotWritten:
            return "list_not_written";
    }
    return "stopped";
}

const char* ReasonName(BadReason reason) {
    switch (reason) {
        case BadReason::Size:
            return "size";
        case BadReason::Unreadable:
            return "unreadable";
        case BadReason::None:
        case BadReason::Differs:
            break;
    }
    return "differs";
}

// The library refuses to write a string that is not valid UTF-8; that refusal is the test.
bool IsUtf8(const std::string& text) {
    try {
        (void)Json(text).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

// A name under `key`: as it is when it is valid UTF-8; otherwise with U+FFFD in place of each
// invalid byte, and its exact bytes in base64 under key + "_bytes".
void PutName(Json& object, const std::string& key, const std::string& name) {
    object[key] = name;
    if (!IsUtf8(name)) object[key + "_bytes"] = Base64(name);
}

// The exclude patterns under "excludes", each as PutName puts a name; where one is not valid
// UTF-8, "excludes_bytes" holds every pattern's exact bytes in base64.
void PutPatterns(Json& object, const ExcludeList& excludes) {
    Json patterns = Json::array();
    Json bytes = Json::array();
    bool allUtf8 = true;
    for (std::size_t i = 0; i < excludes.Size(); ++i) {
        patterns.push_back(excludes.Pattern(i));
        bytes.push_back(Base64(excludes.Pattern(i)));
        allUtf8 = allUtf8 && IsUtf8(excludes.Pattern(i));
    }
    object["excludes"] = patterns;
    if (!allUtf8) object["excludes_bytes"] = bytes;
}

bool Write(const Json& object, const char* diagnostic) {
    std::string text = object.dump(-1, ' ', false, Json::error_handler_t::replace);
    text += '\n';
    return WriteOutput(text.data(), text.size(), diagnostic);
}

// The object of an event, with the failure's reason under "error" and "failed_path" and on
// stderr.
SinkAnswer WriteEvent(Json& object, const Failure& failure) {
    char diagnostic[kDiagnosticCapacity];
    const bool failed = FormatDiagnostic(failure, diagnostic);
    if (failed) {
        object["error"] = failure.text;
        PutName(object, "failed_path", failure.path);
    }
    return Write(object, failed ? diagnostic : nullptr) ? SinkAnswer::Continue : SinkAnswer::Failed;
}

}  // namespace

SinkAnswer JsonWriter::Begin(const BeginEvent& event) {
    Json object;
    object["type"] = TypeOf(LineKind::Begin);
    object["text"] = event.text;
    // Against a checksum list, the list plays the Base tree.
    if (event.mode == RunMode::Against && event.listName != nullptr) {
        PutName(object, "list", event.listName);
    } else {
        PutName(object, "base", event.basePath);
    }
    PutName(object, "verify", event.verifyPath);
    if (event.excludes != nullptr && event.excludes->Size() > 0) {
        PutPatterns(object, *event.excludes);
    }
    return WriteEvent(object, {});
}

SinkAnswer JsonWriter::Problem(const ProblemEvent& event) {
    Json object;
    object["type"] = TypeOf(event.kind);
    PutName(object, "path", event.path != nullptr ? event.path : "");
    PutName(object, "relative", event.relative != nullptr ? event.relative : "");
    if (event.kind == LineKind::MovedFile) {
        PutName(object, "from", event.fromPath != nullptr ? event.fromPath : "");
        PutName(object, "base_entry", event.baseEntry != nullptr ? event.baseEntry : "");
    }
    if (event.kind == LineKind::BadFile) {
        object["reason"] = ReasonName(event.reason);
        if (event.baseSize >= 0) object["base_size"] = event.baseSize;
        if (event.verifySize >= 0) object["verify_size"] = event.verifySize;
        if (event.firstDifference >= 0) object["first_difference"] = event.firstDifference;
    }
    if (event.kind == LineKind::MetadataDiffers) {
        Json metadata;
        metadata["itemize"] = event.metadataLetters != nullptr ? event.metadataLetters : "";
        for (int i = 0; i < event.metadataCount; ++i) {
            const MetadataValue& value = event.metadata[i];
            metadata[value.attribute] = {{"base", value.base}, {"verify", value.verify}};
        }
        object["metadata"] = metadata;
    }
    return WriteEvent(object, event.failure);
}

SinkAnswer JsonWriter::Note(const NoteEvent& event) {
    Json object;
    if (event.kind == NoteKind::Excluded) {
        object["type"] = TypeOf(LineKind::Excluded);
        PutName(object, "pattern", event.pattern);
        object["entries"] = event.count;
    } else {
        object["type"] = TypeOf(LineKind::Note);
        if (event.kind == NoteKind::LedgerFiles && event.count > 0) object["files"] = event.count;
    }
    object["text"] = event.text;
    return WriteEvent(object, {});
}

void JsonWriter::End(const EndEvent& event) {
    Json object;
    object["type"] = TypeOf(LineKind::Closing);
    object["outcome"] = OutcomeName(event.outcome);
    object["text"] = event.text;
    WriteEvent(object, event.failure);
}

void PrintJsonSummary(const RunRequest& request, double elapsedSeconds) {
    const RunCounters run = TakeRunCounters();
    Json object;
    object["type"] = "summary";
    SummaryCounter counters[kSummaryCounters];
    TakeSummaryCounters(counters);
    for (const SummaryCounter& counter : counters) {
        std::string key = counter.name;
        for (char& c : key) c = c == ' ' ? '_' : c;
        if (counter.value < 0) {
            object[key] = nullptr;  // does not apply, "-" in the summary line
        } else {
            object[key] = counter.value;
        }
    }
    object["same_files"] = run.sameFiles;
    object["moved_files"] = run.movedFiles;
    if (run.metadataDifferences >= 0) object["metadata_differences"] = run.metadataDifferences;
    object["bytes_compared"] = static_cast<std::uint64_t>(run.bytesCompared);
    object["elapsed_seconds"] = std::round(elapsedSeconds * 1000.0) / 1000.0;
    object["mode"] = request.quickCheck ? "quick" : "full";
    object["quick"] = request.quickCheck;
    object["source"] = request.readFromDevice ? "device" : "cache";
    Write(object, nullptr);
}

void PrintJsonListsSummary(const std::vector<const char*>& lists,
                           const std::vector<ListCounts>& counts) {
    Json rows = Json::array();
    for (std::size_t i = 0; i < lists.size(); ++i) {
        Json row;
        PutName(row, "list", lists[i]);
        row["matched"] = counts[i].matched;
        row["missing"] = counts[i].missing;
        row["extra"] = counts[i].extra;
        row["changed"] = counts[i].changed;
        row["moved"] = counts[i].moved;
        rows.push_back(row);
    }
    Json object;
    object["type"] = "summary";
    object["lists"] = rows;
    Write(object, nullptr);
}

void PrintJsonCounts(std::initializer_list<std::pair<const char*, std::int64_t>> counts) {
    Json object;
    object["type"] = "summary";
    for (const auto& [name, value] : counts) object[name] = value;
    Write(object, nullptr);
}
