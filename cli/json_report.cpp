// Writing the report as JSON Lines on stdout, the objects as results/json_records makes them.
#include "json_report.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "json_records.h"
#include "line_printer.h"
#include "run_summary.h"

using results::JsonRecord;
using results::PutName;

namespace {

bool Write(const JsonRecord& object, const char* diagnostic) {
    const std::string text = results::RecordLine(object);
    return WriteOutput(text.data(), text.size(), diagnostic);
}

// The object of an event; the failure's reason, which the object holds, also on stderr.
SinkAnswer WriteEvent(const JsonRecord& object, const Failure& failure) {
    char diagnostic[kDiagnosticCapacity];
    const bool failed = FormatDiagnostic(failure, diagnostic);
    return Write(object, failed ? diagnostic : nullptr) ? SinkAnswer::Continue : SinkAnswer::Failed;
}

}  // namespace

SinkAnswer JsonWriter::Begin(const BeginEvent& event) {
    return WriteEvent(results::BeginRecord(event), {});
}

SinkAnswer JsonWriter::Problem(const ProblemEvent& event) {
    return WriteEvent(results::ProblemRecord(event), event.failure);
}

SinkAnswer JsonWriter::Note(const NoteEvent& event) {
    return WriteEvent(results::NoteRecord(event), {});
}

void JsonWriter::End(const EndEvent& event) {
    WriteEvent(results::EndRecord(event), event.failure);
}

void PrintJsonSummary(const RunRequest& request, double elapsedSeconds) {
    const RunCounters run = TakeRunCounters();
    JsonRecord object;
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
    JsonRecord rows = JsonRecord::array();
    for (std::size_t i = 0; i < lists.size(); ++i) {
        JsonRecord row;
        PutName(row, "list", lists[i]);
        row["matched"] = counts[i].matched;
        row["missing"] = counts[i].missing;
        row["extra"] = counts[i].extra;
        row["changed"] = counts[i].changed;
        row["moved"] = counts[i].moved;
        rows.push_back(row);
    }
    JsonRecord object;
    object["type"] = "summary";
    object["lists"] = rows;
    Write(object, nullptr);
}

void PrintJsonCounts(std::initializer_list<std::pair<const char*, std::int64_t>> counts) {
    JsonRecord object;
    object["type"] = "summary";
    for (const auto& [name, value] : counts) object[name] = value;
    Write(object, nullptr);
}
