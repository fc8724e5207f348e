// Records a snapshot writes beside its checksum lines, for what those lines cannot say of the
// tree: its folders (one without files among them), a file that could not be read, a folder that
// could not be listed, and that the list is whole. Each is a comment line ("# folder: NAME"), which
// sha256sum -c and every reader of lists pass over, so a list with records stays a list of
// today's form. Names are written as the checksum lines write them ('/' between names) with
// "\\", "\n", "\r" and "\t" escaped; a reason follows its name after a tab.
#pragma once

#include <string>
#include <string_view>

enum class ListRecordKind {
    Folder,          // a folder of the tree, each in the order the walk listed them
    UnreadableFile,  // a file that could not be read, with why
    UnlistedFolder,  // a folder that could not be listed, with why
    Whole,           // the last line of a list whose tree was walked to its end
    QuickCheck,      // the first line of a list whose checksums are of the quick check
};

// The line of the QuickCheck record: such a list's checksums are of each file's first 10,000
// bytes and its size, which no other reader of lists may take for a file's SHA-256.
inline constexpr char kQuickCheckRecord[] =
    "# quick check: each checksum is of the first 10000 bytes and the size of its file";

struct ListRecord {
    ListRecordKind kind;
    std::string path;  // relative to the list's tree, names joined by the platform's separator
    std::string reason;
};

// Appends the line of `record`, ended by "\n", to `out`.
void AppendListRecord(std::string& out, const ListRecord& record);

// Reads a record from `line` (without its line end): false when the line is none.
bool ParseListRecord(std::string_view line, ListRecord& record);
