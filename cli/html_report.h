// qorin-verify --html FILE: beside the text (or JSON) report, the run's report as one
// self-contained HTML file, the same one the results window exports: its begin and closing
// lines, the counts, where the problems are, and every row, filterable within the page.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

#include "list_file.h"
#include "results_store.h"
#include "run_sink.h"
#include "sink_pair.h"

class HtmlReport {
  public:
    // Makes ready to write `file` once the run has ended: refused, with the message printed,
    // when it lies inside one of `trees` (the run never writes into what it verifies), names a
    // folder or a file that is not such a report, or cannot be created. The file is written
    // whole or not at all: a new file beside it takes its place at the end.
    bool Open(const char* file, std::initializer_list<const char*> trees);
    // The sink of the run: `report`, and the store of every row the page shows.
    RunSink& Sink(RunSink& report);
    // Writes the page and puts it in place of `file`. False, with the message printed, when it
    // cannot be written; the file then stays as it was.
    bool Write();

  private:
    const char* file_ = nullptr;
    std::string target_;  // where the page goes: `file`, or the file a link of that name names
    ReplacementFile replacement_;  // the new file, when the page replaces a file
    std::FILE* stream_ = nullptr;  // where the page is written: the new file, a FIFO, a device
    results::ResultsStore store_;
    std::unique_ptr<SinkPair> sinks_;
};
