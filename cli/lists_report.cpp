// Each section is a run's report without a run: its begin line, the problem lines of the old
// list's entries in their order, the extra entries each with the note of a move where it holds
// a missing entry's checksum, the notes of the exclude patterns and the closing line.
#include "lists_report.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "checksum_list.h"
#include "exclude_patterns.h"
#include "input_text.h"
#include "json_report.h"
#include "line_printer.h"
#include "list_compare.h"
#include "name_case.h"
#include "path_text.h"
#include "report_lines.h"
#include "verify_state.h"

namespace {

// Compares each further checksum list with the first and hands the result to a RunSink as the
// events of a run. CompareLists reads every list through ReadList before anything is reported;
// then, for each newer list, Section sends the differences, ReportExcluded the exclude notes, and
// the counts become one row of the final table. The lists must outlive the sections, which hold
// references to them. The one ExcludeList serves every section, so its counts are reset before a
// comparison and read after it. A sink that answers anything but Continue ends the whole
// comparison with kTrouble.
constexpr int kIdentical = 0;
constexpr int kDifferent = 1;
constexpr int kTrouble = 2;

// The head of the table after the last section, after the column of the lists' names.
constexpr char kTableHead[] = "  MATCHED  MISSING  EXTRA  CHANGED  MOVED";

// A list read whole, or false with the message printed.
bool ReadList(const char* name, ChecksumList& list) {
    ChecksumListProblem problem;
    ChecksumListReader reader(list, problem);
    // Remembers whether Feed refused a block, since a true return from ReadInputBlocks does not
    // settle that. Finish is called only when every block was taken; a refusal by either one is
    // explained by `problem`.
    bool taken = true;
    if (!ReadInputBlocks(name,
                         [&](std::string_view block) { return taken = reader.Feed(block); })) {
        return false;
    }
    if (taken && reader.Finish()) return true;
    char shown[kLineCapacity];
    FormatPathLine(shown, "%s", name);
    // A problem that belongs to no single line leaves the number at 0 or below, and the message
    // then names the list alone.
    if (problem.line > 0) {
        std::fprintf(stderr, "qorin-verify: %s:%ld: %s\n", shown, problem.line,
                     problem.what.c_str());
    } else {
        std::fprintf(stderr, "qorin-verify: %s: %s\n", shown, problem.what.c_str());
    }
    return false;
}

// The time stamp of a begin or closing line, "(Sat Jun 23 03:07:09 PM)".
std::string Timestamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[kTimestampCapacity];
    FormatTimestampFor(local, text);
    return text;
}

// The path goes in as an argument of "%s", never as the format, so a '%' in a name is not read as
// a conversion.
std::string Shown(const char* path) {
    char shown[kLineCapacity];
    FormatPathLine(shown, "%s", path);
    return shown;
}

// A line whose %s are filled with `values` in order, each shown as report lines show names.
std::string Line(const char* format, std::initializer_list<const char*> values) {
    // `format` needs a "%s" for each value: with too few, find gives npos and replace throws
    // std::out_of_range.
    std::string line = format;
    std::size_t at = 0;
    for (const char* value : values) {
        at = line.find("%s", at);
        const std::string shown = Shown(value);
        line.replace(at, 2, shown);
        // Continues the search after the inserted text, so that a "%s" inside a name is not
        // filled. With "%s, %s", a first name shown as "a%s" and a second as "b", `at` moves from
        // 0 to 3 and the result is "a%s, b".
        at += shown.size();
    }
    return line;
}

class Section {
  public:
    Section(RunSink& sink, const ChecksumList& older, const ChecksumList& newer)
        : sink_(sink), older_(older), newer_(newer) {}

    // False when the sink could not write.
    bool Report(const ListComparison& c) {
        // Indexed by old entry, so that one pass below gives missing and changed files in the old
        // list's order, though the comparison holds them in two separate collections. 0 means
        // nothing to report; `changedTo` is -1 except where the state is 'c'.
        std::vector<char> state(older_.Count(), 0);  // 'm'issing, 'c'hanged
        std::vector<int> changedTo(older_.Count(), -1);
        for (const int entry : c.missing) state[static_cast<std::size_t>(entry)] = 'm';
        for (const auto& [entry, to] : c.changed) {
            state[static_cast<std::size_t>(entry)] = 'c';
            changedTo[static_cast<std::size_t>(entry)] = to;
        }
        // Pairs whose names differ between the lists come before all other problems. The two tests
        // are independent, so one pair can give a line for case and another for form; comparing
        // composed names keeps a difference of form alone from counting as one of case.
        for (const auto& [from, to] : c.renamed) {
            const char* a = OldPath(from);
            const char* b = NewPath(to);
            if (platform::ComposedName(a) != platform::ComposedName(b) &&
                !Problem(LineKind::CaseDiffers, Line(report::kCaseDiffers, {b}), b, a, b)) {
                return false;
            }
            if (!platform::NamesMatchAsWritten(a, b) &&
                !Problem(LineKind::FormDiffers, Line(report::kFormDiffers, {b}), b, a, b)) {
                return false;
            }
        }
        for (std::size_t e = 0; e < state.size(); ++e) {
            const char* path = OldPath(static_cast<int>(e));
            if (state[e] == 'm' &&
                !Problem(LineKind::MissingFile, Line(report::kMissingFile, {path}), path, path,
                         nullptr)) {
                return false;
            }
            if (state[e] == 'c') {
                // A changed file is shown under its name in the newer list; the old name travels
                // in the event's baseEntry.
                const char* now = NewPath(changedTo[e]);
                if (!Problem(LineKind::BadFile, Line(report::kBadFile, {now}), now, path, now)) {
                    return false;
                }
            }
        }
        for (std::size_t i = 0; i < c.extra.size(); ++i) {
            const char* path = NewPath(c.extra[i]);
            if (!Problem(LineKind::ExtraFile, Line(report::kExtraFile, {path}), path, nullptr,
                         path)) {
                return false;
            }
            // movedFrom runs parallel to extra, and a negative value means that no missing entry
            // was matched to this file. The extra line has already gone out, so a move adds a line
            // and replaces none.
            if (c.movedFrom[i] < 0) continue;
            const char* from = OldPath(c.movedFrom[i]);
            // Built here because the Problem helper has no place for fromPath. The text is a named
            // string, so that the pointer in the event stays valid during the call.
            ProblemEvent event{.kind = LineKind::MovedFile,
                               .relative = path,
                               .path = path,
                               .fromPath = from,
                               .baseEntry = from,
                               .verifyEntry = path};
            const std::string text = Line(report::kMovedFile, {path, from});
            event.text = text.c_str();
            if (sink_.Problem(event) != SinkAnswer::Continue) return false;
        }
        return true;
    }

  private:
    const char* OldPath(int entry) const { return older_.Path(static_cast<std::size_t>(entry)); }
    const char* NewPath(int entry) const { return newer_.Path(static_cast<std::size_t>(entry)); }
    // True when the report may go on. A null baseEntry or verifyEntry means that the file has no
    // entry in that list.
    bool Problem(LineKind kind, const std::string& text, const char* path, const char* baseEntry,
                 const char* verifyEntry) {
        return sink_.Problem({.kind = kind,
                              .text = text.c_str(),
                              .relative = path,
                              .path = path,
                              .baseEntry = baseEntry,
                              .verifyEntry = verifyEntry}) == SinkAnswer::Continue;
    }

    RunSink& sink_;
    const ChecksumList& older_;
    const ChecksumList& newer_;
};

// One note per exclude pattern with the entries it took from both lists, as a run has.
bool ReportExcluded(RunSink& sink, const ExcludeList& excludes) {
    for (std::size_t i = 0; i < excludes.Size(); ++i) {
        const int count = excludes.Count(i);
        // The 16 spare bytes hold the digits of the count: an int takes at most 11 characters,
        // sign included.
        char format[sizeof report::kExcluded + 16];
        if (count == 1) {
            std::snprintf(format, sizeof format, "%s", report::kExcludedOne);
        } else {
            // Formats in two steps: the count is filled in now, while "%s" is passed as the text
            // for the pattern's place and so survives for Line to fill. A count of 0 also gets a
            // note, in this plural form.
            std::snprintf(format, sizeof format, report::kExcluded, count, "%s");
        }
        const std::string line = Line(format, {excludes.Pattern(i).c_str()});
        if (sink.Note({.kind = NoteKind::Excluded,
                       .text = line.c_str(),
                       .count = static_cast<std::uint64_t>(count),
                       .pattern = excludes.Pattern(i).c_str()}) != SinkAnswer::Continue) {
            return false;
        }
    }
    return true;
}

void PrintTable(const std::vector<const char*>& names, const std::vector<ListCounts>& rows) {
    // Starting from the heading's own length keeps `width - 4` below from wrapping around when
    // every name is shorter. Widths are in bytes of the shown names.
    std::size_t width = std::strlen("LIST");
    std::vector<std::string> shown;
    for (const char* name : names) {
        shown.push_back(Shown(name));
        width = std::max(width, shown.back().size());
    }
    std::string out = std::string("LIST") + std::string(width - 4, ' ') + kTableHead + "\n";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        char figures[128];
        // The field widths repeat those of kTableHead, two spaces and then 7, 7, 5, 7 and 5
        // characters, so a change to one needs the same change in the other.
        std::snprintf(figures, sizeof figures, "  %7d  %7d  %5d  %7d  %5d\n", rows[i].matched,
                      rows[i].missing, rows[i].extra, rows[i].changed, rows[i].moved);
        out += shown[i] + std::string(width - shown[i].size(), ' ') + figures;
    }
    WriteOutput(out.data(), out.size(), nullptr);
}

}  // namespace

int CompareLists(const CommandLine& line, ExcludeList& excludes) {
    std::vector<const char*> names = {line.list};
    names.insert(names.end(), line.lists.begin(), line.lists.end());
    std::vector<std::unique_ptr<ChecksumList>> lists;
    for (const char* name : names) {
        // Held by pointer, so a list stays where it is when the vector grows.
        lists.push_back(std::make_unique<ChecksumList>());
        if (!ReadList(name, *lists.back())) return kTrouble;
    }
    static TextPrinter printer;
    static JsonWriter writer;
    RunSink& sink = line.json ? static_cast<RunSink&>(writer) : printer;
    std::vector<ListCounts> rows;
    bool differs = false;
    for (std::size_t i = 1; i < lists.size(); ++i) {
        // The comparison below counts excluded entries into `excludes`; without the reset, the
        // second section's notes would include the first's.
        excludes.ResetCounts();
        const std::string begin =
            Line(report::lists::kBegin, {names[i], names[0], Timestamp().c_str()});
        if (sink.Begin({.text = begin.c_str(),
                        .basePath = names[0],
                        .verifyPath = names[i],
                        .excludes = &excludes}) != SinkAnswer::Continue) {
            return kTrouble;
        }
        const ListComparison c =
            CompareChecksumLists(*lists[0], *lists[i], line.caseSensitive, &excludes);
        Section section(sink, *lists[0], *lists[i]);
        if (!section.Report(c) || !ReportExcluded(sink, excludes)) return kTrouble;
        const ListCounts counts = CountsOf(c, line.allowMoves);
        if (line.allowMoves && c.moved > 0) {
            char note[kLineCapacity];
            if (c.moved == 1) {
                std::snprintf(note, sizeof note, "%s", report::kOneMovedFile);
            } else {
                std::snprintf(note, sizeof note, report::kMovedFiles, c.moved);
            }
            if (sink.Note({.kind = NoteKind::MovedFiles,
                           .text = note,
                           .count = static_cast<std::uint64_t>(c.moved)}) != SinkAnswer::Continue) {
                return kTrouble;
            }
        }
        const std::string end = Line(report::lists::kCompleted, {Timestamp().c_str()});
        sink.End({.outcome = RunOutcome::Completed, .text = end.c_str()});
        // counts.moved is not tested: whether a move makes the lists differ depends on what
        // CountsOf leaves in missing and extra under allowMoves. One differing list is enough, and
        // later equal ones do not clear it.
        differs = differs || counts.missing > 0 || counts.extra > 0 || counts.changed > 0;
        rows.push_back(counts);
    }
    // Rows exist only for the newer lists, so the first name is dropped to line the two up: names
    // OLD, A, B with two rows become A, B.
    names.erase(names.begin());
    if (line.json) {
        PrintJsonListsSummary(names, rows);
    } else {
        PrintTable(names, rows);
    }
    // End and PrintTable return no result, so a failed write of the closing line or the table is
    // noticed here, and it outranks the result of the comparison.
    if (StdoutWriteError() != 0) return kTrouble;
    return differs ? kDifferent : kIdentical;
}
