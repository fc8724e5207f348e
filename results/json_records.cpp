// The objects of a run's events, as JSON Lines.
#include "json_records.h"

#include "base64.h"
#include "exclude_patterns.h"

namespace results {

namespace {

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
        (void)JsonRecord(text).dump();
        return true;
    } catch (const JsonRecord::type_error&) {
        return false;
    }
}

// The exclude patterns under "excludes", each as PutName puts a name; where one is not valid
// UTF-8, "excludes_bytes" holds every pattern's exact bytes in base64.
void PutPatterns(JsonRecord& object, const ExcludeList& excludes) {
    JsonRecord patterns = JsonRecord::array();
    JsonRecord bytes = JsonRecord::array();
    bool allUtf8 = true;
    for (std::size_t i = 0; i < excludes.Size(); ++i) {
        patterns.push_back(excludes.Pattern(i));
        bytes.push_back(Base64(excludes.Pattern(i)));
        allUtf8 = allUtf8 && IsUtf8(excludes.Pattern(i));
    }
    object["excludes"] = patterns;
    if (!allUtf8) object["excludes_bytes"] = bytes;
}

// The reason something could not be read: the system's text under "error", the path it
// failed on under "failed_path" (where it is known).
void PutFailure(JsonRecord& object, const Failure& failure) {
    if (failure.text == nullptr) return;
    object["error"] = failure.text;
    if (failure.path != nullptr) PutName(object, "failed_path", failure.path);
}

}  // namespace

// A name under `key`: as it is when it is valid UTF-8; otherwise with U+FFFD in place of each
// invalid byte, and its exact bytes in base64 under key + "_bytes".
void PutName(JsonRecord& object, const std::string& key, const std::string& name) {
    object[key] = name;
    if (!IsUtf8(name)) object[key + "_bytes"] = Base64(name);
}

JsonRecord BeginRecord(const BeginEvent& event) {
    JsonRecord object;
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
    return object;
}

JsonRecord ProblemRecord(const ProblemEvent& event) {
    JsonRecord object;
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
        JsonRecord metadata;
        metadata["itemize"] = event.metadataLetters != nullptr ? event.metadataLetters : "";
        for (int i = 0; i < event.metadataCount; ++i) {
            const MetadataValue& value = event.metadata[i];
            metadata[value.attribute] = {{"base", value.base}, {"verify", value.verify}};
        }
        object["metadata"] = metadata;
    }
    PutFailure(object, event.failure);
    return object;
}

JsonRecord NoteRecord(const NoteEvent& event) {
    JsonRecord object;
    if (event.kind == NoteKind::Excluded) {
        object["type"] = TypeOf(LineKind::Excluded);
        PutName(object, "pattern", event.pattern);
        object["entries"] = event.count;
    } else {
        object["type"] = TypeOf(LineKind::Note);
        if (event.kind == NoteKind::LedgerFiles && event.count > 0) object["files"] = event.count;
    }
    object["text"] = event.text;
    return object;
}

JsonRecord EndRecord(const EndEvent& event) {
    JsonRecord object;
    object["type"] = TypeOf(LineKind::Closing);
    object["outcome"] = OutcomeName(event.outcome);
    object["text"] = event.text;
    PutFailure(object, event.failure);
    return object;
}

std::string RecordLine(const JsonRecord& object) {
    std::string text = object.dump(-1, ' ', false, JsonRecord::error_handler_t::replace);
    text += '\n';
    return text;
}

}  // namespace results
