// A scrub's judgement of one tree against its ledger: each file hashed is good (the same size,
// time and hash as recorded), corrupt (the same size and time, another hash: bit rot), edited
// (another size or time), new, or written while it was read; each recorded file not seen is
// gone. What the ledger then records follows from it: a good file's proof, an edited or new
// file's new truth, and never a corrupt file's hash unless the user accepts it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ledger.h"

namespace ledger {

enum class ScrubVerdict { Good, Corrupt, Accepted, Edited, New, WrittenWhileRead };

class ScrubBook {
  public:
    // The records of the tree of the ledger's run (begun), and the paths (relative to the
    // root) whose new state the user accepts: a corrupt file's hash is taken as the truth, a
    // gone file leaves the ledger. A folder accepts all below it ('/' between names).
    ScrubBook(Ledger& ledger, std::vector<std::string> accepted);

    // One file hashed, with its stamps when it was opened and after its last byte was read.
    ScrubVerdict Check(const std::string& path, const Sha256& digest, const FileStamp& opened,
                       const FileStamp& ended);
    // A file that could not be read: seen, and its record kept as it is.
    void Unreadable(const std::string& path);
    // A file left unread as proven before and unchanged since: seen, its proof kept, and
    // counted as left out until it is checked after all (a budgeted scrub reads such files
    // later, oldest proof first).
    void LeftOut(const std::string& path);
    // True for a file left out and not checked since.
    bool IsLeftOut(const std::string& path) const { return leftOut_.count(path) != 0; }
    // Once the whole tree was seen: the recorded files that were not, in path order, less those
    // that `stillThere` finds (left out of the run, not gone) and those accepted, which leave
    // the ledger.
    std::vector<std::string> Gone(const std::function<bool(const std::string&)>& stillThere);

    // False once a write to the ledger failed (its Error() says why).
    bool Recorded() const { return recorded_; }

    struct Counts {
        std::int64_t good = 0, corrupt = 0, accepted = 0, edited = 0, added = 0, moving = 0,
                     forgotten = 0, leftOut = 0;
    };
    const Counts& counts() const { return counts_; }
    // The start of the last run on the tree before this one (0: none), for the notes.
    std::int64_t LastRun() const { return lastRun_; }

  private:
    bool IsAccepted(const std::string& path) const;

    Ledger& ledger_;
    std::vector<std::string> accepted_;
    std::unordered_map<std::string, FileRecord> unseen_;
    std::unordered_map<std::string, FileRecord> leftOut_;
    Counts counts_;
    std::int64_t lastRun_ = 0;
    bool recorded_ = true;
};

}  // namespace ledger
