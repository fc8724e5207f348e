// Judging each file of a scrub against its record, and recording what follows.
#include "scrub_book.h"

#include <algorithm>

namespace ledger {

ScrubBook::ScrubBook(Ledger& ledger, std::vector<std::string> accepted)
    : ledger_(ledger), accepted_(std::move(accepted)) {
    for (FileRecord& file : ledger_.FilesByProofAge()) {
        std::string path = file.path;
        unseen_.emplace(std::move(path), std::move(file));
    }
    lastRun_ = ledger_.PreviousRunStart();
}

bool ScrubBook::IsAccepted(const std::string& path) const {
    return std::any_of(accepted_.begin(), accepted_.end(), [&](const std::string& given) {
        return path == given ||
               (path.size() > given.size() && path.starts_with(given) && path[given.size()] == '/');
    });
}

ScrubVerdict ScrubBook::Check(const std::string& path, const Sha256& digest,
                              const FileStamp& opened, const FileStamp& ended) {
    auto found = unseen_.find(path);
    auto& records = found != unseen_.end() ? unseen_ : leftOut_;
    if (found == unseen_.end()) {
        found = leftOut_.find(path);
        if (found != leftOut_.end()) --counts_.leftOut;
    }
    const FileRecord* record = found != records.end() ? &found->second : nullptr;
    // A file without a stamp (a link's target text, hashed as text) has only its hash: another
    // one is an edit, since rot cannot be told from one without a size and time to hold.
    const bool stamped = ended.size >= 0;
    ScrubVerdict verdict;
    // A hash read while the file changed is of no state the file was ever in: it is neither
    // judged nor recorded, and the record stays as it was.
    if (opened != ended) {
        verdict = ScrubVerdict::WrittenWhileRead;
        ++counts_.moving;
    } else if (record == nullptr || !record->sha256) {
        verdict = ScrubVerdict::New;
        ++counts_.added;
        recorded_ = ledger_.RecordUnproven(path, ended, {}, digest) && recorded_;
    } else if (!stamped ? *record->sha256 == digest
                        : record->stamp == ended && *record->sha256 == digest) {
        verdict = ScrubVerdict::Good;
        ++counts_.good;
        recorded_ = ledger_.RecordProven(path, ended, {}, digest) && recorded_;
    } else if (!stamped || record->stamp != ended) {
        verdict = ScrubVerdict::Edited;
        ++counts_.edited;
        recorded_ = ledger_.RecordUnproven(path, ended, {}, digest) && recorded_;
    } else if (IsAccepted(path)) {
        verdict = ScrubVerdict::Accepted;
        ++counts_.accepted;
        recorded_ = ledger_.RecordUnproven(path, ended, {}, digest) && recorded_;
    } else {
        verdict = ScrubVerdict::Corrupt;
        ++counts_.corrupt;
    }
    if (found != records.end()) records.erase(found);
    return verdict;
}

void ScrubBook::Unreadable(const std::string& path) {
    unseen_.erase(path);
    if (leftOut_.erase(path) != 0) --counts_.leftOut;
}

void ScrubBook::LeftOut(const std::string& path) {
    const auto found = unseen_.find(path);
    if (found == unseen_.end()) return;
    ++counts_.leftOut;
    leftOut_.insert(unseen_.extract(found));
}

std::vector<std::string> ScrubBook::Gone(
    const std::function<bool(const std::string&)>& stillThere) {
    std::vector<std::string> gone;
    for (const auto& [path, record] : unseen_) {
        if (stillThere(path)) continue;
        if (IsAccepted(path)) {
            ++counts_.forgotten;
            recorded_ = ledger_.Forget(path) && recorded_;
        } else {
            gone.push_back(path);
        }
    }
    unseen_.clear();
    std::sort(gone.begin(), gone.end());
    return gone;
}

}  // namespace ledger
