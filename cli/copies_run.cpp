// The several-copy run: each copy run as a run of its own against BASE, its lines held; then
// every line in BASE's order, the notes of the files the sides disagree on, and the summaries.
#include "copies_run.h"

#include <cstdio>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base_order.h"
#include "copy_lines.h"
#include "copy_quorum.h"
#include "file_hash.h"
#include "json_report.h"
#include "line_printer.h"
#include "path_text.h"
#include "run_steps.h"
#include "run_summary.h"

namespace {

// What one copy's run left for the end.
struct CopyResult {
    const char* path;
    std::vector<HeldLine> lines{};
    std::string summaryLine{};  // its counters line, with the copy's name and path
    std::string jsonSummary{};  // with --json, its summary object
    int status = kIdentical;
};

// The copy whose run is going, whose summary HoldCopySummary keeps.
CopyResult* running = nullptr;
int runningIndex = -1;
bool runningJson = false;

int CombinedStatus(const std::vector<CopyResult>& copies) {
    bool any[4] = {};
    for (const CopyResult& copy : copies) {
        if (copy.status == kStopped) return kStopped;
        if (copy.status >= 0 && copy.status < 4) any[copy.status] = true;
    }
    return any[kTrouble]      ? kTrouble
           : any[kDifferent]  ? kDifferent
           : any[kIncomplete] ? kIncomplete
                              : kIdentical;
}

void Write(const std::string& output) { WriteOutput(output.data(), output.size(), nullptr); }

// The entry of BASE a key names ("" for BASE itself), or null for an item BASE lacks.
std::optional<std::string> EntryOf(const std::string& key) {
    if (key.empty() || key[0] != '=') return std::nullopt;
    return key.substr(1);
}

const char* RelativeOf(const std::string& entry) { return entry.empty() ? nullptr : entry.c_str(); }

// A file whose data a copy's run found to differ from BASE's.
bool DiffersInData(const HeldLine& line) {
    return line.kind == LineKind::BadFile &&
           (line.reason == BadReason::Differs || line.reason == BadReason::Size);
}

// The digest of the file at `path`, or none where it cannot be read.
std::optional<Sha256Digest> DigestOf(const RunRequest& request, const std::string& path) {
    Sha256Digest digest;
    int error = 0;
    if (HashFile(request, path.c_str(), RunReadSource(request), digest, error) !=
        HashResult::Hashed) {
        return std::nullopt;
    }
    return digest;
}

// True when the copy's run completed, so that a file it has no line for was found identical.
bool Completed(const CopyResult& copy) {
    for (const HeldLine& line : copy.lines) {
        if (line.part == HeldLine::Part::End) return line.outcome == RunOutcome::Completed;
    }
    return false;
}

// The groups of the sides that agree on `entry`: BASE's file, and each copy's as its lines
// name it. A copy whose completed run has no line for the file holds BASE's data, proven byte
// for byte (a quick check proves less: its file is hashed as the others); a copy whose run did
// not complete has no say.
std::vector<std::vector<int>> GroupsOf(const CommandLine& line, const RunRequest& request,
                                       const std::string& entry,
                                       const std::vector<CopyResult>& copies) {
    std::vector<std::optional<Sha256Digest>> sides;
    sides.push_back(DigestOf(request, JoinedPath(line.base, RelativeOf(entry))));
    for (const CopyResult& copy : copies) {
        std::string path = JoinedPath(copy.path, RelativeOf(entry));
        bool held = Completed(copy);
        bool found = false;
        for (const HeldLine& heldLine : copy.lines) {
            if (heldLine.part != HeldLine::Part::Problem || EntryOf(heldLine.key) != entry) {
                continue;
            }
            // A bad file's line, or the note on a name spelled otherwise, names the copy's file.
            if (heldLine.kind == LineKind::MissingFile || heldLine.kind == LineKind::BadFile) {
                held = held && DiffersInData(heldLine);
                found = true;
            }
            if (!heldLine.path.empty()) path = heldLine.path;
        }
        if (!held) {
            sides.emplace_back();
        } else if (!found && !line.quick) {
            sides.push_back(sides[0]);
        } else {
            sides.push_back(DigestOf(request, path));
        }
    }
    return AgreeingGroups(sides);
}

// The quorum note of one entry, as a report line or, with --json, an object.
void WriteQuorumNote(const CommandLine& line, const RunRequest& request, const std::string& entry,
                     const std::vector<CopyResult>& copies) {
    const bool json = line.json;
    const char* base = line.base;
    const std::vector<std::vector<int>> groups = GroupsOf(line, request, entry, copies);
    char shown[kLineCapacity];
    FormatPathLine(shown, "%s", JoinedPath(base, RelativeOf(entry)).c_str());
    const std::string note = QuorumNote(groups, static_cast<int>(copies.size()), shown);
    if (note.empty()) return;
    if (json) {
        PrintJsonQuorum(note, entry, groups);
    } else {
        Write(note + "\n");
    }
}

// Every copy's lines of one part of the run (its begin, its notes, its end), in copy order;
// without --json a line that another copy printed just so is printed once.
void WritePart(bool json, HeldLine::Part part, const std::vector<CopyResult>& copies) {
    std::set<std::string> written;
    for (const CopyResult& copy : copies) {
        for (const HeldLine& line : copy.lines) {
            if (line.part != part || (!json && !written.insert(line.output).second)) continue;
            Write(line.output);
        }
    }
}

// The closing lines: with --json each copy's; otherwise that of each copy that did not
// complete (it says why), then the last completed one.
void WriteEnds(bool json, const std::vector<CopyResult>& copies) {
    if (json) return WritePart(json, HeldLine::Part::End, copies);
    const HeldLine* completed = nullptr;
    for (const CopyResult& copy : copies) {
        for (const HeldLine& line : copy.lines) {
            if (line.part != HeldLine::Part::End) continue;
            if (line.outcome == RunOutcome::Completed) {
                completed = &line;
            } else {
                Write(line.output);
            }
        }
    }
    if (completed != nullptr) Write(completed->output);
}

// Where a run reports a line of `kind`: listing the trees, pairing their folders, taking
// their files, the files only the copy holds.
int RankOf(LineKind kind) {
    switch (kind) {
        case LineKind::CannotListFolder:
        case LineKind::PathTooLong:
        case LineKind::LinkLoopDiffers:
            return 0;
        case LineKind::MissingFolder:
        case LineKind::ExtraFolder:
            return 1;
        case LineKind::ExtraFile:
        case LineKind::MovedFile:
            return 3;
        default:
            return 2;
    }
}

// The problem lines of every copy in BASE's order, each file the sides disagree on followed
// by its note.
void WriteProblems(const CommandLine& commandLine, const RunRequest& request,
                   const std::vector<CopyResult>& copies) {
    std::vector<std::vector<MergeLine>> keys;
    std::vector<std::vector<const HeldLine*>> problems;
    std::set<std::string> disputed;
    for (const CopyResult& copy : copies) {
        keys.emplace_back();
        problems.emplace_back();
        for (const HeldLine& line : copy.lines) {
            if (line.part != HeldLine::Part::Problem) continue;
            keys.back().push_back({line.key, RankOf(line.kind)});
            problems.back().push_back(&line);
            if (DiffersInData(line) && EntryOf(line.key)) disputed.insert(line.key);
        }
    }
    if (copies.size() < 2) disputed.clear();
    const auto merged = MergeInBaseOrder(keys);
    for (std::size_t i = 0; i < merged.size(); ++i) {
        const HeldLine& line =
            *problems[static_cast<std::size_t>(merged[i].first)][merged[i].second];
        Write(line.output);
        const bool lastOfKey =
            i + 1 == merged.size() ||
            problems[static_cast<std::size_t>(merged[i + 1].first)][merged[i + 1].second]->key !=
                line.key;
        if (lastOfKey && disputed.erase(line.key) > 0) {
            WriteQuorumNote(commandLine, request, *EntryOf(line.key), copies);
        }
    }
}

}  // namespace

bool HoldCopySummary(const RunRequest& request, double elapsedSeconds) {
    if (running == nullptr) return false;
    char counters[kSummaryLineCapacity];
    FormatSummaryLine(counters);
    char shown[kLineCapacity];
    FormatPathLine(shown, "%s", running->path);
    running->summaryLine =
        "COPY " + std::to_string(runningIndex + 1) + " " + shown + ": " + counters + "\n";
    if (runningJson) {
        CaptureOutput(&running->jsonSummary);
        PrintJsonSummary(request, elapsedSeconds, runningIndex);
        CaptureOutput(nullptr);
    }
    return true;
}

int VerifyCopies(const CommandLine& line, const RunRequest& request, CopyRun runCopy) {
    std::vector<CopyResult> copies;
    for (const char* path : line.copies) copies.push_back({.path = path});
    for (std::size_t i = 0; i < copies.size(); ++i) {
        CommandLine one = line;
        one.verify = copies[i].path;
        one.copies = {copies[i].path};
        TextPrinter printer;
        JsonWriter writer(static_cast<int>(i));
        CopyLines held(line.json ? static_cast<RunSink&>(writer) : printer, static_cast<int>(i));
        RunRequest copyRequest = request;
        copyRequest.sink = &held;
        running = &copies[i];
        runningIndex = static_cast<int>(i);
        runningJson = line.json;
        copies[i].status = runCopy(one, copyRequest);
        running = nullptr;
        copies[i].lines = held.Lines();
        if (copies[i].status == kStopped) {
            copies.resize(i + 1);
            break;
        }
    }
    if (line.json) {
        WritePart(true, HeldLine::Part::Begin, copies);
    } else if (!copies.empty()) {
        for (const HeldLine& held : copies[0].lines) {
            if (held.part == HeldLine::Part::Begin) Write(held.output);
        }
    }
    WriteProblems(line, request, copies);
    WritePart(line.json, HeldLine::Part::Note, copies);
    WriteEnds(line.json, copies);
    for (const CopyResult& copy : copies) {
        std::fputs(copy.summaryLine.c_str(), stderr);
        if (line.json) Write(copy.jsonSummary);
    }
    const int status = CombinedStatus(copies);
    if (StdoutWriteError() != 0) return kTrouble;
    return status;
}
