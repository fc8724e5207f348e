// Test fixture trees: a unique temporary folder and helpers that write files, folders and
// links into it from data, at any depth (paths beyond the platform's limit included). The
// folder and everything in it is removed at the end.
#pragma once

#include <string>
#include <utility>
#include <vector>

class TempTree {
  public:
    TempTree();
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    // Paths in UTF-8 with '/' between names, on Windows too, where the file functions take
    // '/' as well as '\\'.
    const std::string& root() const { return root_; }
    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }

    // Writes a file (making its folders), a folder, or a symbolic link below the root.
    void File(const std::string& relative, const std::string& contents);
    void Folder(const std::string& relative);
    // A link on Windows is a symbolic link made with CreateSymbolicLinkW, which needs
    // developer mode or the privilege. False where no link could be made (Wine reports
    // success without making one).
    bool Link(const std::string& relative, const std::string& target);
    // True where names differ by case alone ("a" and "A" are two entries), as on Linux.
    bool NamesKeepCase() const;
    // True when the platform allows the name: Windows refuses control bytes and <>:"|?*.
    static bool CanName(const std::string& relative);
    // Makes a FIFO (a named pipe in the file system); false where the platform has none.
    bool Fifo(const std::string& relative);

    // A file of `size` bytes of a fixed pseudo-random pattern; `flipAt` (when not negative)
    // is the zero-based offset of one byte changed from the pattern.
    void PatternFile(const std::string& relative, long size, long flipAt = -1);

  private:
    std::string root_;
};

// Bytes of the fixed pattern used by PatternFile.
std::string PatternBytes(long size, long flipAt = -1);

// A fixture tree as data: a path ending in "/" is a folder, anything else a file with contents.
using TreeData = std::vector<std::pair<std::string, std::string>>;

// Writes the folder `side` below the tree's root and the items into it, in their order.
void WriteSide(TempTree& tree, const std::string& side, const TreeData& items);
