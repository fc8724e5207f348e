// A tree as its snapshot lists it: the checksum lines of its files and the records beside
// them (list_records.h), read as the list's bytes come. A run that verifies a copy it cannot
// read itself (one on another machine) compares two such trees.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "checksum_list.h"

struct ListedTree {
    // Every file, in the list's order; a file that could not be read is there too, with a
    // digest of its own that no other entry holds, and its reason in `unreadable`.
    ChecksumList files;
    std::unordered_map<std::string, std::string> unreadable;
    // The folders recorded, and the folders that could not be listed with why, in the list's
    // order.
    std::vector<std::string> folders;
    std::vector<std::pair<std::string, std::string>> unlisted;
    bool whole = false;  // the list ended with its record of a tree walked to its end
    bool quick = false;  // its checksums are of the quick check (list_records.h)

    bool Unreadable(const char* path) const { return unreadable.count(path) != 0; }
};

// Reads a list into a ListedTree: the bytes go to Feed in their order, in pieces of any size,
// then Finish ends it. Each returns false at the first fault, with `problem` set. A list of
// records alone (a tree without files) is a list too.
class ListedTreeReader {
  public:
    ListedTreeReader(ListedTree& tree, ChecksumListProblem& problem);
    bool Feed(std::string_view piece);
    bool Finish();

  private:
    bool TakeLine(std::string_view line);
    bool FeedLines();

    ListedTree& tree_;
    ChecksumListProblem& problem_;
    ChecksumListReader files_;
    std::string partial_;  // the start of a line whose end has not come yet
    std::string lines_;    // checksum lines not yet handed to files_
    long line_ = 0;
    long checksumLines_ = 0;
    long unreadableCount_ = 0;
};
