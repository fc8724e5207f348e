// The results of a run as rows: stored compactly, filtered, counted and ordered.
#include "results_store.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "file_system.h"

namespace results {

namespace {

// The kinds a row can be of, as the Kind column shows them.
enum Kind : std::uint8_t {
    kMissingFolder,
    kExtraFolder,
    kMissingFile,
    kExtraFile,
    kBadFile,
    kUnreadableFile,
    kCannotList,
    kPathTooLong,
    kLinkLoop,
    kCaseDiffers,
    kFormDiffers,
    kMovedFile,
    kMetadataDiffers,
    kOtherProblem,
    kNote,
};
constexpr const char* kKindLabels[] = {
    "Missing folder", "Extra folder", "Missing file",     "Extra file", "Bad file",
    "Unreadable",     "Cannot list",  "Path too long",    "Link loop",  "Case differs",
    "Form differs",   "Moved file",   "Metadata differs", "Problem",    "Note",
};

// Where a row's path lies and which trees hold the item.
enum Where : std::uint8_t {
    kInBase = 1,       // the item is in the Base tree
    kInVerify = 2,     // ... and in the Verify tree
    kUnderVerify = 4,  // `path` is relative to the Verify root (else to the Base root)
    kFullPath = 8,     // `path` is the full path (the row names a root itself)
    // What the event said beside, for the event made again: its root was the Verify root (else
    // the Base root), it had a root, a Base entry, a Verify entry.
    kRootIsVerify = 16,
    kHadRoot = 32,
    kHadBaseEntry = 64,
    kHadVerifyEntry = 128,
};

ResultCategory CategoryOf(Kind kind) {
    switch (kind) {
        case kMissingFolder:
        case kMissingFile:
            return ResultCategory::Missing;
        case kExtraFolder:
        case kExtraFile:
            return ResultCategory::Extra;
        case kBadFile:
        case kLinkLoop:
            return ResultCategory::Bad;
        case kUnreadableFile:
        case kCannotList:
        case kPathTooLong:
            return ResultCategory::Unreadable;
        case kMovedFile:
            return ResultCategory::Moved;
        case kMetadataDiffers:
            return ResultCategory::Metadata;
        default:
            return ResultCategory::Notes;
    }
}

Kind KindOf(const ProblemEvent& event) {
    switch (event.kind) {
        case LineKind::MissingFolder:
            return kMissingFolder;
        case LineKind::ExtraFolder:
            return kExtraFolder;
        case LineKind::MissingFile:
            return kMissingFile;
        case LineKind::ExtraFile:
            return kExtraFile;
        case LineKind::BadFile:
            return event.reason == BadReason::Unreadable ? kUnreadableFile : kBadFile;
        case LineKind::CannotListFolder:
            return kCannotList;
        case LineKind::PathTooLong:
            return kPathTooLong;
        case LineKind::LinkLoopDiffers:
            return kLinkLoop;
        case LineKind::CaseDiffers:
            return kCaseDiffers;
        case LineKind::FormDiffers:
            return kFormDiffers;
        case LineKind::MovedFile:
            return kMovedFile;
        case LineKind::MetadataDiffers:
            return kMetadataDiffers;
        default:
            return kOtherProblem;
    }
}

std::string Join(const std::string& root, const char* relative) {
    std::string path = root;
    if (!path.empty() && path.back() != platform::kPathSeparator && path.back() != '/') {
        path += platform::kPathSeparator;
    }
    return path + relative;
}

bool HoldsFolded(const char* text, const std::string& wanted) {
    if (wanted.empty()) return true;
    const char* end = text + std::strlen(text);
    return std::search(text, end, wanted.begin(), wanted.end(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           }) != end;
}

}  // namespace

// A row as stored: its texts are references into the store's text blocks (0: none).
struct ResultsStore::Stored {
    ResultCategory category;
    std::uint8_t kind;
    std::uint8_t where;
    // The event's LineKind (a note's NoteKind) in the low five bits, its BadReason above.
    std::uint8_t line;
    std::uint32_t path;
    std::uint32_t other;
    std::uint32_t why;
    std::uint32_t relative;  // the event's relative path where it is not `path`
    std::uint32_t aside;     // the path that failed; a moved file's from; a note's pattern
    std::int64_t baseSize;
    std::int64_t verifySize;
    std::int64_t firstDifference;  // a note's count
};

// The texts of the rows, each with its NUL, in blocks that never move: a reference is the
// offset of a text in the blocks laid end to end.
class ResultsStore::Texts {
  public:
    static constexpr std::uint32_t kBlock = 1u << 20;

    std::uint32_t Add(const char* text) {
        if (text == nullptr || *text == '\0') return 0;
        const std::size_t length = std::min<std::size_t>(std::strlen(text), kBlock - 2);
        if (blocks_.empty() || used_ + length + 1 > kBlock) {
            blocks_.push_back(std::make_unique<char[]>(kBlock));
            used_ = blocks_.size() == 1 ? 1 : 0;  // offset 0 stays "none"
        }
        char* at = blocks_.back().get() + used_;
        std::memcpy(at, text, length);
        at[length] = '\0';
        const auto reference = static_cast<std::uint32_t>((blocks_.size() - 1) * kBlock + used_);
        used_ += length + 1;
        return reference;
    }
    const char* At(std::uint32_t reference) const {
        if (reference == 0) return "";
        return blocks_[reference / kBlock].get() + reference % kBlock;
    }
    void Clear() {
        blocks_.clear();
        used_ = 0;
    }

  private:
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t used_ = 0;
};

const char* CategoryName(ResultCategory category) {
    static constexpr const char* kNames[] = {"Bad",   "Missing",  "Extra", "Unreadable",
                                             "Moved", "Metadata", "Notes"};
    return kNames[static_cast<int>(category)];
}

const char* ColumnTitle(ResultColumn column) {
    static constexpr const char* kTitles[] = {"Kind",      "Path",        "Verify entry",
                                              "Base size", "Verify size", "Why"};
    return kTitles[static_cast<int>(column)];
}

std::string ColumnText(const ResultRow& row, ResultColumn column) {
    switch (column) {
        case ResultColumn::Kind:
            return row.kind;
        case ResultColumn::Path:
            return row.path;
        case ResultColumn::OtherEntry:
            return row.otherEntry;
        case ResultColumn::BaseSize:
            return row.baseSize < 0 ? std::string() : std::to_string(row.baseSize);
        case ResultColumn::VerifySize:
            return row.verifySize < 0 ? std::string() : std::to_string(row.verifySize);
        case ResultColumn::Why:
            return row.why;
    }
    return {};
}

ResultsStore::ResultsStore() : texts_(std::make_unique<Texts>()) {}
ResultsStore::~ResultsStore() = default;

SinkAnswer ResultsStore::Begin(const BeginEvent& event) {
    std::lock_guard<std::mutex> guard(lock_);
    rows_.clear();
    rows_.shrink_to_fit();
    texts_->Clear();
    counts_ = {};
    basePath_ = event.basePath != nullptr ? event.basePath : "";
    verifyPath_ = event.verifyPath != nullptr ? event.verifyPath : "";
    beginLine_ = event.text != nullptr ? event.text : "";
    mode_ = event.mode;
    listName_ = event.listName != nullptr ? event.listName : "";
    closingLine_.clear();
    outcome_ = RunOutcome::Completed;
    endError_.clear();
    endFailedPath_.clear();
    ended_ = false;
    ++generation_;
    return SinkAnswer::Continue;
}

SinkAnswer ResultsStore::Problem(const ProblemEvent& event) {
    if (event.kind == LineKind::SameFile) return SinkAnswer::Continue;  // no problem
    const Kind kind = KindOf(event);
    std::uint8_t where = 0;
    switch (kind) {
        case kMissingFolder:
        case kMissingFile:
            where = kInBase;
            break;
        case kExtraFolder:
        case kExtraFile:
            where = kInVerify | kUnderVerify;
            break;
        case kCannotList:
        case kPathTooLong:
        case kOtherProblem:
            where = event.root != nullptr && verifyPath_ == event.root ? kInVerify | kUnderVerify
                                                                       : kInBase;
            break;
        default:
            where = kInBase | kInVerify;
            break;
    }
    const char* path = event.baseEntry;
    const char* other = event.verifyEntry;
    if (path == nullptr) {
        path = event.relative;
        other = nullptr;
    }
    if (path == nullptr) {
        path = event.path != nullptr ? event.path : event.root;
        where |= kFullPath;
    }
    if (other != nullptr && path != nullptr && std::strcmp(other, path) == 0) other = nullptr;
    const char* relative = event.relative;
    if (relative != nullptr && path != nullptr && std::strcmp(relative, path) == 0) {
        relative = nullptr;
    }
    if (event.root != nullptr) where |= kHadRoot;
    if (event.root != nullptr && verifyPath_ == event.root) where |= kRootIsVerify;
    if (event.baseEntry != nullptr) where |= kHadBaseEntry;
    if (event.verifyEntry != nullptr) where |= kHadVerifyEntry;

    std::string why;
    if (kind == kBadFile && event.firstDifference >= 0) {
        why = "first difference at byte " + std::to_string(event.firstDifference);
    } else if (kind == kBadFile && event.reason == BadReason::Size) {
        why = "sizes differ";
    } else if (kind == kBadFile) {
        why = "contents differ";  // where the comparison did not keep the offset
    } else if (kind == kMetadataDiffers && event.metadataCount > 0) {
        // Each attribute that differs with both its values, Base first, as the line has them.
        for (int i = 0; i < event.metadataCount; ++i) {
            const MetadataValue& value = event.metadata[i];
            if (i > 0) why += "; ";
            why = why + value.attribute + " " + value.base + " " + value.verify;
        }
    } else if (event.failure.text != nullptr) {
        why = event.failure.text;
    } else if (kind >= kLinkLoop && kind != kMovedFile && event.text != nullptr) {
        why = event.text;
    }

    std::lock_guard<std::mutex> guard(lock_);
    if (rows_.size() >= UINT32_MAX) return SinkAnswer::Continue;
    const Stored row{.category = CategoryOf(kind),
                     .kind = kind,
                     .where = where,
                     .line = static_cast<std::uint8_t>(static_cast<int>(event.kind) |
                                                       static_cast<int>(event.reason) << 5),
                     .path = texts_->Add(path),
                     .other = texts_->Add(other),
                     .why = texts_->Add(why.c_str()),
                     .relative = texts_->Add(relative),
                     .aside = texts_->Add(kind == kMovedFile ? event.fromPath : event.failure.path),
                     .baseSize = event.baseSize,
                     .verifySize = event.verifySize,
                     .firstDifference = event.firstDifference};
    rows_.push_back(row);
    ++counts_[static_cast<int>(row.category)];
    return SinkAnswer::Continue;
}

SinkAnswer ResultsStore::Note(const NoteEvent& event) {
    std::lock_guard<std::mutex> guard(lock_);
    const Stored row{
        .category = ResultCategory::Notes,
        .kind = kNote,
        .where = static_cast<std::uint8_t>(event.path != nullptr ? kFullPath | kInBase : 0),
        .line = static_cast<std::uint8_t>(event.kind),
        .path = texts_->Add(event.path),
        .other = 0,
        .why = texts_->Add(event.text),
        .relative = 0,
        .aside = texts_->Add(event.pattern),
        .baseSize = -1,
        .verifySize = -1,
        .firstDifference = static_cast<std::int64_t>(event.count)};
    rows_.push_back(row);
    ++counts_[static_cast<int>(row.category)];
    return SinkAnswer::Continue;
}

void ResultsStore::End(const EndEvent& event) {
    std::lock_guard<std::mutex> guard(lock_);
    closingLine_ = event.text != nullptr ? event.text : "";
    outcome_ = event.outcome;
    endError_ = event.failure.text != nullptr ? event.failure.text : "";
    endFailedPath_ = event.failure.path != nullptr ? event.failure.path : "";
    ended_ = true;
}

std::size_t ResultsStore::Size() const {
    std::lock_guard<std::mutex> guard(lock_);
    return rows_.size();
}

std::uint64_t ResultsStore::Generation() const {
    std::lock_guard<std::mutex> guard(lock_);
    return generation_;
}

ResultRow ResultsStore::Row(std::size_t index) const {
    std::lock_guard<std::mutex> guard(lock_);
    return RowLocked(index);
}

ResultRow ResultsStore::RowLocked(std::size_t index) const {
    const Stored& s = rows_[index];
    ResultRow row;
    row.category = s.category;
    row.kind = kKindLabels[s.kind];
    row.path = texts_->At(s.path);
    row.otherEntry = texts_->At(s.other);
    row.baseSize = s.baseSize;
    row.verifySize = s.verifySize;
    row.firstDifference = s.category == ResultCategory::Notes ? -1 : s.firstDifference;
    row.why = texts_->At(s.why);
    if ((s.where & kFullPath) != 0) {
        // A two-file run names its roots; any other full path is the item's own.
        const bool both = (s.where & kInBase) != 0 && (s.where & kInVerify) != 0;
        if (both) {
            row.basePath = basePath_;
            row.verifyPath = verifyPath_;
        } else if ((s.where & kInVerify) != 0) {
            row.verifyPath = row.path;
        } else if ((s.where & kInBase) != 0) {
            row.basePath = row.path;
        }
        return row;
    }
    if (s.where == 0) return row;
    const bool underVerify = (s.where & kUnderVerify) != 0;
    if ((s.where & kInBase) != 0) row.basePath = Join(basePath_, row.path.c_str());
    if ((s.where & kInVerify) != 0) {
        const std::string& entry =
            underVerify || row.otherEntry.empty() ? row.path : row.otherEntry;
        row.verifyPath = Join(verifyPath_, entry.c_str());
    }
    return row;
}

void ResultsStore::BeginOf(RunEvents& out) const {
    std::lock_guard<std::mutex> guard(lock_);
    out.texts = {beginLine_, basePath_, verifyPath_, listName_};
    out.begin = {.text = out.texts[0].c_str(),
                 .mode = mode_,
                 .basePath = out.texts[1].c_str(),
                 .verifyPath = out.texts[2].c_str(),
                 .listName = mode_ == RunMode::Against ? out.texts[3].c_str() : nullptr};
}

bool ResultsStore::EndOf(RunEvents& out) const {
    std::lock_guard<std::mutex> guard(lock_);
    out.texts = {closingLine_, endError_, endFailedPath_};
    out.end = {.outcome = outcome_, .text = out.texts[0].c_str()};
    if (!endFailedPath_.empty()) {
        out.end.failure = {.path = out.texts[2].c_str(), .text = out.texts[1].c_str()};
    }
    return ended_;
}

bool ResultsStore::EventOf(std::size_t index, RunEvents& out) const {
    std::lock_guard<std::mutex> guard(lock_);
    const Stored& s = rows_[index];
    const auto text = [this](std::uint32_t reference) { return texts_->At(reference); };
    if (s.category == ResultCategory::Notes && s.kind == kNote) {
        out.texts = {text(s.why), text(s.path), text(s.aside)};
        out.note = {.kind = static_cast<NoteKind>(s.line),
                    .text = out.texts[0].c_str(),
                    .count = static_cast<std::uint64_t>(s.firstDifference),
                    .path = s.path != 0 ? out.texts[1].c_str() : nullptr,
                    .pattern = s.aside != 0 ? out.texts[2].c_str() : nullptr};
        return false;
    }
    const bool fullPath = (s.where & kFullPath) != 0;
    const std::string& root = (s.where & kRootIsVerify) != 0 ? verifyPath_ : basePath_;
    const char* relative = s.relative != 0 ? text(s.relative) : text(s.path);
    out.texts = {root,
                 relative,
                 fullPath ? text(s.path) : Join(root, relative),
                 text(s.path),
                 s.other != 0 ? text(s.other) : text(s.path),
                 text(s.aside),
                 text(s.why)};
    const auto kind = static_cast<LineKind>(s.line & 31);
    const bool moved = kind == LineKind::MovedFile;
    out.problem = {.kind = kind,
                   .root = (s.where & kHadRoot) != 0 ? out.texts[0].c_str() : nullptr,
                   .relative = fullPath ? nullptr : out.texts[1].c_str(),
                   .path = out.texts[2].c_str(),
                   .fromPath = moved ? out.texts[5].c_str() : nullptr,
                   .baseEntry = (s.where & kHadBaseEntry) != 0 ? out.texts[3].c_str() : nullptr,
                   .verifyEntry = (s.where & kHadVerifyEntry) != 0 ? out.texts[4].c_str() : nullptr,
                   .reason = static_cast<BadReason>(s.line >> 5),
                   .baseSize = s.baseSize,
                   .verifySize = s.verifySize,
                   .firstDifference = s.firstDifference};
    if (!moved && s.aside != 0) {
        out.problem.failure = {.path = out.texts[5].c_str(), .text = out.texts[6].c_str()};
    }
    return true;
}

std::array<std::size_t, kResultCategories> ResultsStore::Counts() const {
    std::lock_guard<std::mutex> guard(lock_);
    return counts_;
}

std::string ResultsStore::BeginLine() const {
    std::lock_guard<std::mutex> guard(lock_);
    return beginLine_;
}

std::string ResultsStore::ClosingLine() const {
    std::lock_guard<std::mutex> guard(lock_);
    return closingLine_;
}

bool ResultsStore::Ended() const {
    std::lock_guard<std::mutex> guard(lock_);
    return ended_;
}

std::vector<std::uint32_t> ResultsStore::Select(const ResultFilter& filter,
                                                std::size_t from) const {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::uint32_t> index;
    for (std::size_t i = from; i < rows_.size(); ++i) {
        const Stored& s = rows_[i];
        if ((filter.categories & (1u << static_cast<int>(s.category))) == 0) continue;
        if (!HoldsFolded(texts_->At(s.path), filter.text) &&
            !HoldsFolded(texts_->At(s.other), filter.text)) {
            continue;
        }
        index.push_back(static_cast<std::uint32_t>(i));
    }
    return index;
}

bool ResultsStore::Less(std::uint32_t a, std::uint32_t b, ResultColumn column) const {
    const Stored& x = rows_[a];
    const Stored& y = rows_[b];
    switch (column) {
        case ResultColumn::Kind:
            return std::strcmp(kKindLabels[x.kind], kKindLabels[y.kind]) < 0;
        case ResultColumn::Path:
            return std::strcmp(texts_->At(x.path), texts_->At(y.path)) < 0;
        case ResultColumn::OtherEntry:
            return std::strcmp(texts_->At(x.other), texts_->At(y.other)) < 0;
        case ResultColumn::BaseSize:
            return x.baseSize < y.baseSize;
        case ResultColumn::VerifySize:
            return x.verifySize < y.verifySize;
        case ResultColumn::Why:
            return std::strcmp(texts_->At(x.why), texts_->At(y.why)) < 0;
    }
    return false;
}

void ResultsStore::Sort(std::vector<std::uint32_t>& index, ResultColumn column,
                        bool descending) const {
    std::lock_guard<std::mutex> guard(lock_);
    std::stable_sort(index.begin(), index.end(), [&](std::uint32_t a, std::uint32_t b) {
        return descending ? Less(b, a, column) : Less(a, b, column);
    });
}

void ResultsStore::Merge(std::vector<std::uint32_t>& index, std::vector<std::uint32_t> added,
                         ResultColumn column, bool descending) const {
    Sort(added, column, descending);
    std::lock_guard<std::mutex> guard(lock_);
    const auto middle = static_cast<std::ptrdiff_t>(index.size());
    index.insert(index.end(), added.begin(), added.end());
    std::inplace_merge(index.begin(), index.begin() + middle, index.end(),
                       [&](std::uint32_t a, std::uint32_t b) {
                           return descending ? Less(b, a, column) : Less(a, b, column);
                       });
}

void ResultsView::SetFilter(ResultFilter filter) {
    filter_ = std::move(filter);
    Rebuild();
}

void ResultsView::SortBy(ResultColumn column, bool descending) {
    column_ = column;
    descending_ = descending;
    arrivalOrder_ = false;
    Rebuild();
}

void ResultsView::Rebuild() {
    generation_ = store_->Generation();
    seen_ = store_->Size();
    index_ = store_->Select(filter_, 0);
    index_.erase(
        std::remove_if(index_.begin(), index_.end(), [&](std::uint32_t i) { return i >= seen_; }),
        index_.end());
    if (!arrivalOrder_) store_->Sort(index_, column_, descending_);
}

ResultsView::Change ResultsView::Refresh(std::size_t* firstAdded) {
    const std::size_t size = store_->Size();
    if (store_->Generation() != generation_) {  // a new run began
        Rebuild();
        return Change::Reordered;
    }
    if (size == seen_) return Change::None;
    std::vector<std::uint32_t> added = store_->Select(filter_, seen_);
    added.erase(
        std::remove_if(added.begin(), added.end(), [&](std::uint32_t i) { return i >= size; }),
        added.end());
    seen_ = size;
    if (added.empty()) return Change::None;
    if (firstAdded != nullptr) *firstAdded = index_.size();
    if (arrivalOrder_) {
        index_.insert(index_.end(), added.begin(), added.end());
        return Change::Appended;
    }
    const std::size_t before = index_.size();
    const std::uint32_t last = before == 0 ? 0 : index_.back();
    store_->Merge(index_, std::move(added), column_, descending_);
    // When every new row sorted after the old ones, the old rows kept their places.
    return before == 0 || index_[before - 1] == last ? Change::Appended : Change::Reordered;
}

}  // namespace results
