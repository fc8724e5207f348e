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

// Hands the whole line to WriteOutput in one call, under its lock, so lines written from several
// threads cannot mix. `diagnostic` may be null.
bool Write(const JsonRecord& object, const char* diagnostic) {
    const std::string text = results::RecordLine(object);
    return WriteOutput(text.data(), text.size(), diagnostic);
}

// The object of an event; the failure's reason, which the object holds, also on stderr.
SinkAnswer WriteEvent(const JsonRecord& object, const Failure& failure) {
    char diagnostic[kDiagnosticCapacity];
    // FormatDiagnostic returns false and leaves the buffer unset when the failure has no text, so
    // the buffer is passed on only when it returns true.
    const bool failed = FormatDiagnostic(failure, diagnostic);
    return Write(object, failed ? diagnostic : nullptr) ? SinkAnswer::Continue : SinkAnswer::Failed;
}

// The object of one copy of a several-copy run: its index (from 0) under "copy", after its
// type; the object as it is for no copy (-1).
JsonRecord OfCopy(JsonRecord object, int copy) {
    if (copy < 0) return object;
    // Built anew so that "copy" lands right after "type": for copy 1, type and text become type,
    // copy 1, text. `object` is this function's own copy, so moving its values out leaves the
    // caller's record alone.
    JsonRecord tagged;
    tagged["type"] = object["type"];
    tagged["copy"] = copy;
    for (auto& [key, value] : object.items()) {
        if (key != "type") tagged[key] = std::move(value);
    }
    return tagged;
}

}  // namespace

SinkAnswer JsonWriter::Begin(const BeginEvent& event) {
    return WriteEvent(OfCopy(results::BeginRecord(event), copy_), {});
}

SinkAnswer JsonWriter::Problem(const ProblemEvent& event) {
    return WriteEvent(OfCopy(results::ProblemRecord(event), copy_), event.failure);
}

SinkAnswer JsonWriter::Note(const NoteEvent& event) {
    return WriteEvent(OfCopy(results::NoteRecord(event), copy_), {});
}

// Nothing can be returned here, but WriteOutput remembers a failed write, which StdoutWriteError
// still reports.
void JsonWriter::End(const EndEvent& event) {
    WriteEvent(OfCopy(results::EndRecord(event), copy_), event.failure);
}

void PrintJsonSummary(const RunRequest& request, double elapsedSeconds, int copy) {
    const RunCounters run = TakeRunCounters();
    JsonRecord object;
    object["type"] = "summary";
    if (copy >= 0) {
        object["copy"] = copy;
        PutName(object, "verify", request.verifyPath);
    }
    SummaryCounter counters[kSummaryCounters];
    TakeSummaryCounters(counters);
    for (const SummaryCounter& counter : counters) {
        std::string key = counter.name;
        // Keys use underscores for the spaces of the counter's name: "a b" becomes "a_b".
        for (char& c : key) c = c == ' ' ? '_' : c;
        if (counter.value < 0) {
            object[key] = nullptr;  // does not apply, "-" in the summary line
        } else {
            object[key] = counter.value;
        }
    }
    object["same_files"] = run.sameFiles;
    object["moved_files"] = run.movedFiles;
    // A negative count leaves this key out altogether, whereas the counters above keep theirs with
    // null.
    if (run.metadataDifferences >= 0) object["metadata_differences"] = run.metadataDifferences;
    object["bytes_compared"] = static_cast<std::uint64_t>(run.bytesCompared);
    // Rounded to milliseconds: 1.23456 becomes 1234.56, then 1235, then 1.235.
    object["elapsed_seconds"] = std::round(elapsedSeconds * 1000.0) / 1000.0;
    object["mode"] = request.quickCheck ? "quick" : "full";
    object["quick"] = request.quickCheck;
    object["source"] = request.readFromDevice ? "device" : "cache";
    Write(object, nullptr);
}

void PrintJsonListsSummary(const std::vector<const char*>& lists,
                           const std::vector<ListCounts>& counts) {
    JsonRecord rows = JsonRecord::array();
    // `counts` runs parallel to `lists` and must hold at least as many entries, as the index is
    // not checked.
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

// Values are written as given, negative ones too; a name given twice keeps its last value.
void PrintJsonCounts(std::initializer_list<std::pair<const char*, std::int64_t>> counts) {
    JsonRecord object;
    object["type"] = "summary";
    for (const auto& [name, value] : counts) object[name] = value;
    Write(object, nullptr);
}

void PrintJsonQuorum(const std::string& text, const std::string& entry,
                     const std::vector<std::vector<int>>& groups) {
    JsonRecord object;
    object["type"] = "note";
    object["text"] = text;
    PutName(object, "relative", entry);
    JsonRecord baseWith = JsonRecord::array();
    JsonRecord others = JsonRecord::array();
    // With groups {0, 2} and {1, 3}, "base_with" is [1] and "groups" is [[0, 2]]: sides count BASE
    // as 0, while the output numbers copies from 0.
    for (const std::vector<int>& group : groups) {
        JsonRecord copies = JsonRecord::array();
        for (const int side : group) {
            if (side > 0) copies.push_back(side - 1);
        }
        // Relies on each group being non-empty and on BASE standing first in its own. A group of
        // BASE alone gives an empty "base_with".
        if (group[0] == 0) {
            baseWith = copies;
        } else {
            others.push_back(copies);
        }
    }
    object["base_with"] = baseWith;
    object["groups"] = others;
    Write(object, nullptr);
}
