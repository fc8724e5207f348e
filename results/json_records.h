// The report as JSON Lines: one object for each event of a run, as qorin-verify --json writes
// them and the results window exports them. Names are bytes and JSON strings are Unicode: a
// name that is valid UTF-8 goes as it is; any other also goes base64-encoded, so nothing is
// lost.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "run_events.h"

namespace results {

// Keys stay in the order they are put, "type" first, for people who read the lines too.
using JsonRecord = nlohmann::ordered_json;

// A name under `key`: as it is when it is valid UTF-8; otherwise with U+FFFD in place of each
// invalid byte, and its exact bytes in base64 under key + "_bytes".
void PutName(JsonRecord& object, const std::string& key, const std::string& name);

// The object of each event: its type, and what the line names (path and relative path, why a
// file is bad and what the comparison knows of it, the system's reason under "error" and
// "failed_path" where something could not be read, how the run ended).
JsonRecord BeginRecord(const BeginEvent& event);
JsonRecord ProblemRecord(const ProblemEvent& event);
JsonRecord NoteRecord(const NoteEvent& event);
JsonRecord EndRecord(const EndEvent& event);

// The line of an object, with its line end.
std::string RecordLine(const JsonRecord& object);

}  // namespace results
