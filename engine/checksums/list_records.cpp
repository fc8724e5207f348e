// The comment lines of a snapshot's records.
#include "list_records.h"

#include "file_system.h"

using platform::kPathSeparator;

namespace {

// No prefix here begins another, so the order in which ParseListRecord tries them doesn't matter.
// The writer and the parser share these strings, so changing one makes records in lists already
// written read as plain comments.
constexpr std::string_view kFolder = "# folder: ";
constexpr std::string_view kUnreadableFile = "# unreadable file: ";
constexpr std::string_view kUnlistedFolder = "# unlisted folder: ";
constexpr std::string_view kWhole = "# whole list";

std::string_view PrefixOf(ListRecordKind kind) {
    switch (kind) {
        case ListRecordKind::Folder:
            return kFolder;
        case ListRecordKind::UnreadableFile:
            return kUnreadableFile;
        case ListRecordKind::UnlistedFolder:
            return kUnlistedFolder;
        case ListRecordKind::QuickCheck:
            return kQuickCheckRecord;
        case ListRecordKind::Whole:
            break;
    }
    return kWhole;
}

// Escaping keeps a record on one line and leaves a raw tab to mean only the end of the name. The
// backslash is doubled so that a name holding a backslash and an "n" doesn't come back as a line
// break.
void AppendEscaped(std::string& out, std::string_view text, bool isPath) {
    for (const char c : text) {
        // Tested before the backslash: where the separator is itself a backslash, it must become
        // '/' and not a doubled backslash.
        if (isPath && c == kPathSeparator) {
            out.push_back('/');
        } else if (c == '\\') {
            out.append("\\\\");
        } else if (c == '\n') {
            out.append("\\n");
        } else if (c == '\r') {
            out.append("\\r");
        } else if (c == '\t') {
            out.append("\\t");
        } else {
            out.push_back(c);
        }
    }
}

// The text of an escaped field; false where an escape is not one of the four.
bool Unescape(std::string_view text, bool isPath, std::string& out) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            // A backslash that ends the text has nothing to escape, so the field is refused. `out`
            // then holds what was read up to there.
            if (++i == text.size()) return false;
            switch (text[i]) {
                case '\\':
                    c = '\\';
                    break;
                case 'n':
                    c = '\n';
                    break;
                case 'r':
                    c = '\r';
                    break;
                case 't':
                    c = '\t';
                    break;
                default:
                    return false;
            }
        } else if (isPath && c == '/') {
            // Only names get their separators back; a '/' in a reason stays as it is.
            c = kPathSeparator;
        }
        out.push_back(c);
    }
    return true;
}

}  // namespace

void AppendListRecord(std::string& out, const ListRecord& record) {
    out.append(PrefixOf(record.kind));
    if (record.kind != ListRecordKind::Whole && record.kind != ListRecordKind::QuickCheck) {
        AppendEscaped(out, record.path, true);
        // The tab is written even when the reason is empty, since ParseListRecord refuses these
        // kinds without one.
        if (record.kind != ListRecordKind::Folder) {
            out.push_back('\t');
            AppendEscaped(out, record.reason, false);
        }
    }
    out.push_back('\n');
}

bool ParseListRecord(std::string_view line, ListRecord& record) {
    // These two records have no fields, so the whole line must match; with any text added it is no
    // record.
    if (line == kWhole || line == kQuickCheckRecord) {
        record = {line == kWhole ? ListRecordKind::Whole : ListRecordKind::QuickCheck, {}, {}};
        return true;
    }
    for (const ListRecordKind kind :
         {ListRecordKind::Folder, ListRecordKind::UnreadableFile, ListRecordKind::UnlistedFolder}) {
        const std::string_view prefix = PrefixOf(kind);
        // substr stops at the end of the line, so a line shorter than the prefix just fails to
        // match.
        if (line.substr(0, prefix.size()) != prefix) continue;
        std::string_view rest = line.substr(prefix.size());
        std::string_view reason;
        if (kind != ListRecordKind::Folder) {
            // Tabs within a name were escaped, so the first raw tab is where the name ends.
            const std::size_t tab = rest.find('\t');
            if (tab == std::string_view::npos) return false;
            reason = rest.substr(tab + 1);
            rest = rest.substr(0, tab);
        }
        record.kind = kind;
        // An empty name is refused, an empty reason is not. For a folder the empty reason still
        // goes through Unescape, which clears whatever a reused record held. After false, `record`
        // may be partly filled.
        return !rest.empty() && Unescape(rest, true, record.path) &&
               Unescape(reason, false, record.reason);
    }
    return false;
}
