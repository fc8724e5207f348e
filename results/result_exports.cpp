// CSV and HTML exports of a results view.
#include "result_exports.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <vector>

#include "json_records.h"

namespace results {

namespace {

constexpr ResultColumn kColumns[] = {ResultColumn::Kind,       ResultColumn::Path,
                                     ResultColumn::OtherEntry, ResultColumn::BaseSize,
                                     ResultColumn::VerifySize, ResultColumn::Why};

// The colour of each category in the picture and beside its count.
constexpr const char* kCategoryColours[kResultCategories] = {
    "#d62728", "#ff7f0e", "#1f77b4", "#9467bd", "#2ca02c", "#8c564b", "#7f7f7f"};

// The top folder of a row's path: its first name ("(top)" for an item in the root itself).
std::string TopFolder(const std::string& path) {
    const std::size_t slash = path.find_first_of("/\\");
    if (slash == std::string::npos) return "(top)";
    return path.substr(0, slash);
}

constexpr int kMostBars = 20;

void WritePicture(std::ostream& out, const ResultsView& view) {
    std::map<std::string, std::array<std::size_t, kResultCategories>> folders;
    for (std::size_t i = 0; i < view.Size(); ++i) {
        const ResultRow row = view.Row(i);
        if (row.category == ResultCategory::Notes) continue;
        ++folders[TopFolder(row.path)][static_cast<int>(row.category)];
    }
    std::vector<std::pair<std::size_t, std::string>> order;
    for (const auto& [name, counts] : folders) {
        std::size_t total = 0;
        for (std::size_t c : counts) total += c;
        order.emplace_back(total, name);
    }
    std::sort(order.begin(), order.end(),
              [](const auto& a, const auto& b) { return a.first > b.first; });
    if (order.size() > kMostBars) order.resize(kMostBars);
    if (order.empty()) {
        out << "<p>No problems to draw.</p>\n";
        return;
    }
    const int barHeight = 22, labelWidth = 220, barWidth = 500;
    const double most = static_cast<double>(order.front().first);
    out << "<svg role=\"img\" aria-label=\"Problems by top folder\" width=\""
        << labelWidth + barWidth + 80 << "\" height=\"" << barHeight * order.size() + 4
        << "\" xmlns=\"http://www.w3.org/2000/svg\">\n";
    for (std::size_t i = 0; i < order.size(); ++i) {
        const auto& [total, name] = order[i];
        const std::size_t y = i * barHeight + 2;
        out << "<text x=\"0\" y=\"" << y + 15 << "\">" << HtmlText(name) << "</text>\n";
        double x = labelWidth;
        for (int c = 0; c < kResultCategories; ++c) {
            const std::size_t count = folders[name][c];
            if (count == 0) continue;
            const double width = barWidth * static_cast<double>(count) / most;
            out << "<rect x=\"" << x << "\" y=\"" << y << "\" width=\"" << width << "\" height=\""
                << barHeight - 4 << "\" fill=\"" << kCategoryColours[c] << "\"><title>"
                << CategoryName(static_cast<ResultCategory>(c)) << ": " << count
                << "</title></rect>\n";
            x += width;
        }
        out << "<text x=\"" << x + 6 << "\" y=\"" << y + 15 << "\">" << total << "</text>\n";
    }
    out << "</svg>\n";
}

constexpr char kStyle[] = R"(<style>
:root { color-scheme: light dark; }
body { font-family: sans-serif; margin: 1.5em; }
table { border-collapse: collapse; width: 100%; }
th, td { border: 1px solid #8884; padding: 2px 6px; text-align: left; }
td.n { text-align: right; }
.count { display: inline-block; margin-right: 1em; padding-left: .3em;
         border-left: .8em solid; }
svg text { font: 13px sans-serif; fill: currentColor; }
</style>
)";

// The filter of the page: the category boxes and the text, applied to every row.
constexpr char kScript[] = R"(<script>
function filterRows() {
  var shown = {}, boxes = document.querySelectorAll('input[data-category]');
  for (var i = 0; i < boxes.length; i++) shown[boxes[i].dataset.category] = boxes[i].checked;
  var text = document.getElementById('text').value.toLowerCase();
  var rows = document.querySelectorAll('#rows tbody tr');
  for (var r = 0; r < rows.length; r++) {
    var row = rows[r], path = row.cells[1].textContent + ' ' + row.cells[2].textContent;
    row.hidden = !shown[row.dataset.category] || path.toLowerCase().indexOf(text) < 0;
  }
}
</script>
)";

}  // namespace

std::string CsvField(const std::string& text) {
    std::string field = text;
    if (!field.empty() && std::string("=+-@\t\r").find(field.front()) != std::string::npos) {
        field.insert(field.begin(), '\'');
    }
    if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
    std::string quoted = "\"";
    for (char c : field) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

bool WriteCsv(std::ostream& out, const ResultsView& view) {
    out << "\xEF\xBB\xBF";
    const char* separator = "";
    for (ResultColumn column : kColumns) {
        out << separator << CsvField(ColumnTitle(column));
        separator = ",";
    }
    out << "\r\n";
    for (std::size_t i = 0; i < view.Size(); ++i) {
        const ResultRow row = view.Row(i);
        separator = "";
        for (ResultColumn column : kColumns) {
            out << separator << CsvField(ColumnText(row, column));
            separator = ",";
        }
        out << "\r\n";
    }
    out.flush();
    return static_cast<bool>(out);
}

bool WriteJsonLines(std::ostream& out, const ResultsStore& store, const ResultsView& view) {
    RunEvents events;
    store.BeginOf(events);
    out << RecordLine(BeginRecord(events.begin));
    for (std::size_t i = 0; i < view.Size(); ++i) {
        const bool problem = store.EventOf(view.StoreIndex(i), events);
        out << RecordLine(problem ? ProblemRecord(events.problem) : NoteRecord(events.note));
    }
    if (store.EndOf(events)) out << RecordLine(EndRecord(events.end));
    out.flush();
    return static_cast<bool>(out);
}

std::string HtmlText(const std::string& text) {
    std::string html;
    html.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                html += "&amp;";
                break;
            case '<':
                html += "&lt;";
                break;
            case '>':
                html += "&gt;";
                break;
            case '"':
                html += "&quot;";
                break;
            case '\'':
                html += "&#39;";
                break;
            default:
                html += c;
        }
    }
    return html;
}

bool WriteHtml(std::ostream& out, const ResultsStore& store, const ResultsView& view) {
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        << "<title>Qorin - Verify Data: report</title>\n"
        << kStyle << kScript << "</head>\n<body>\n<h1>Qorin - Verify Data</h1>\n";
    out << "<p>" << HtmlText(store.BeginLine()) << "</p>\n";
    // What the run verified: its two paths (a checksum list plays the Base tree).
    RunEvents events;
    store.BeginOf(events);
    const BeginEvent& begin = events.begin;
    out << "<p>" << (begin.listName != nullptr ? "Checksum list: " : "Base Path: ")
        << HtmlText(begin.listName != nullptr ? begin.listName : begin.basePath)
        << "<br>\nVerify Path: " << HtmlText(begin.verifyPath) << "</p>\n";
    out << "<p><strong>" << HtmlText(store.ClosingLine()) << "</strong></p>\n";
    const auto counts = store.Counts();
    out << "<h2>Counts</h2>\n<p>\n";
    for (int c = 0; c < kResultCategories; ++c) {
        const char* name = CategoryName(static_cast<ResultCategory>(c));
        out << "<label class=\"count\" style=\"border-left-color:" << kCategoryColours[c]
            << "\"><input type=\"checkbox\" checked data-category=\"" << name
            << "\" onchange=\"filterRows()\">" << name << ": " << counts[c] << "</label>\n";
    }
    out << "</p>\n<h2>Where the problems are</h2>\n";
    WritePicture(out, view);
    out << "<h2>Rows</h2>\n<p><label>Filter on the path: <input id=\"text\" type=\"search\" "
           "oninput=\"filterRows()\"></label></p>\n";
    out << "<table id=\"rows\">\n<thead><tr>";
    for (ResultColumn column : kColumns) out << "<th>" << ColumnTitle(column) << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (std::size_t i = 0; i < view.Size(); ++i) {
        const ResultRow row = view.Row(i);
        out << "<tr data-category=\"" << CategoryName(row.category) << "\">";
        for (ResultColumn column : kColumns) {
            const bool number =
                column == ResultColumn::BaseSize || column == ResultColumn::VerifySize;
            out << (number ? "<td class=\"n\">" : "<td>") << HtmlText(ColumnText(row, column))
                << "</td>";
        }
        out << "</tr>\n";
    }
    out << "</tbody>\n</table>\n</body>\n</html>\n";
    out.flush();
    return static_cast<bool>(out);
}

ExportFormat ExportFormatOf(const std::string& fileName) {
    const std::size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos) return ExportFormat::Csv;
    std::string extension = fileName.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "html" || extension == "htm") return ExportFormat::Html;
    if (extension == "jsonl" || extension == "json") return ExportFormat::JsonLines;
    return ExportFormat::Csv;
}

bool WriteExport(std::ostream& out, ExportFormat format, const ResultsStore& store,
                 const ResultsView& view) {
    switch (format) {
        case ExportFormat::Html:
            return WriteHtml(out, store, view);
        case ExportFormat::JsonLines:
            return WriteJsonLines(out, store, view);
        case ExportFormat::Csv:
            break;
    }
    return WriteCsv(out, view);
}

}  // namespace results
