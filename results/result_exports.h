// The results window's exports of the rows a view shows (or of every row): CSV for a
// spreadsheet, JSON Lines for scripts, and one self-contained HTML report that opens anywhere
// without the network.
#pragma once

#include <ostream>
#include <string>

#include "results_store.h"

namespace results {

// A CSV field: quoted where it holds a comma, a quote or a line end; a field that a spreadsheet
// would take for a formula (it starts with =, +, -, @, a tab or a carriage return) is written
// as text, after an apostrophe.
std::string CsvField(const std::string& text);
// UTF-8 with its byte-order mark, a header of the column titles, then one line a row, each
// line ending in CR LF. False when the stream failed.
bool WriteCsv(std::ostream& out, const ResultsView& view);

// The records of qorin-verify --json: the begin, one object a row of `view`, and the end once
// the run has ended. False when the stream failed.
bool WriteJsonLines(std::ostream& out, const ResultsStore& store, const ResultsView& view);

// Text safe inside HTML, in an element or an attribute.
std::string HtmlText(const std::string& text);
// The report of a run as one HTML file: the begin and closing lines, the two paths, the count of
// each category, a picture of where the problems are (the top folders as bars split by kind, as
// inline SVG) and the rows of `view` in a table that its own inline script filters. False when
// the stream failed.
bool WriteHtml(std::ostream& out, const ResultsStore& store, const ResultsView& view);

// What an export writes, as the name of its file asks: an HTML report for .html or .htm, JSON
// Lines for .jsonl or .json, CSV for any other name (in any case).
enum class ExportFormat { Csv, JsonLines, Html };
ExportFormat ExportFormatOf(const std::string& fileName);
// The rows of `view` in `format`. False when the stream failed.
bool WriteExport(std::ostream& out, ExportFormat format, const ResultsStore& store,
                 const ResultsView& view);

}  // namespace results
