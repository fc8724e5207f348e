// Every result of a run, kept for the results window: a sink that stores one row per problem
// and per note, however many, in little memory (about 40 bytes a row beside its texts), and
// answers the window's questions: the counts of each category, the rows a filter lets through
// and their order by any column. Both dialogs show their view of the same store.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "run_sink.h"

namespace results {

// The buttons of the window, each a category of rows with its count.
enum class ResultCategory : std::uint8_t {
    Bad,
    Missing,
    Extra,
    Unreadable,
    Moved,
    Metadata,
    Notes
};
inline constexpr int kResultCategories = 7;
// "Bad", "Missing", ... as the buttons show them.
const char* CategoryName(ResultCategory category);

// The columns of the window, left to right.
enum class ResultColumn : int { Kind, Path, OtherEntry, BaseSize, VerifySize, Why };
inline constexpr int kResultColumns = 6;
const char* ColumnTitle(ResultColumn column);

// One row as the window shows it.
struct ResultRow {
    ResultCategory category = ResultCategory::Notes;
    const char* kind = "";   // "Missing file", "Bad file", ... ("Problem", "Note" for others)
    std::string path;        // relative to its root; the full path where the row names a root
    std::string otherEntry;  // the Verify entry where it is spelled otherwise than `path`
    std::int64_t baseSize = -1;
    std::int64_t verifySize = -1;
    std::int64_t firstDifference = -1;
    std::string why;       // the reason, or the line itself for a kind the window knows not
    std::string basePath;  // the full paths of the item in each tree ("" where it has none)
    std::string verifyPath;
};

// The text of a column of a row, as the window and the exports show it.
std::string ColumnText(const ResultRow& row, ResultColumn column);

// Which rows a view shows: the categories whose bit (1 << category) is set, and the rows whose
// path holds `text`, in any case.
struct ResultFilter {
    unsigned categories = (1u << kResultCategories) - 1;
    std::string text;
};

// The events of a run made again from what a store keeps of them, for the exports that write
// them as the run sent them; their texts point into `texts`. What a store does not keep stays
// empty: the report lines of problems, the attributes of a metadata difference, the exclude
// patterns of the begin.
struct RunEvents {
    BeginEvent begin{.text = ""};
    ProblemEvent problem;
    NoteEvent note{.kind = NoteKind::QuickCheck, .text = ""};
    EndEvent end{.outcome = RunOutcome::Completed, .text = ""};
    std::vector<std::string> texts;
};

class ResultsStore final : public RunSink {
  public:
    ResultsStore();
    ~ResultsStore() override;

    // A new run begins: the rows of the last one go.
    SinkAnswer Begin(const BeginEvent& event) override;
    SinkAnswer Problem(const ProblemEvent& event) override;
    SinkAnswer Note(const NoteEvent& event) override;
    void End(const EndEvent& event) override;

    std::size_t Size() const;
    // Counts the runs begun: a view that saw another generation starts anew.
    std::uint64_t Generation() const;
    ResultRow Row(std::size_t index) const;
    std::array<std::size_t, kResultCategories> Counts() const;
    // The run's begin and closing lines ("" until they came) and whether it has ended.
    std::string BeginLine() const;
    std::string ClosingLine() const;
    bool Ended() const;

    // The begin of the run as it came; the end, and whether it came.
    void BeginOf(RunEvents& out) const;
    bool EndOf(RunEvents& out) const;
    // The event of row `index`: true for a problem (out.problem), false for a note (out.note).
    bool EventOf(std::size_t index, RunEvents& out) const;

    // The rows from `from` on that `filter` lets through, as indexes in their order of arrival.
    std::vector<std::uint32_t> Select(const ResultFilter& filter, std::size_t from) const;
    // Orders `index` by `column` (equal rows keep their order), descending when asked.
    void Sort(std::vector<std::uint32_t>& index, ResultColumn column, bool descending) const;
    // Merges `added`, ordered so already, into `index`.
    void Merge(std::vector<std::uint32_t>& index, std::vector<std::uint32_t> added,
               ResultColumn column, bool descending) const;

  private:
    struct Stored;
    class Texts;
    ResultRow RowLocked(std::size_t index) const;
    bool Less(std::uint32_t a, std::uint32_t b, ResultColumn column) const;

    mutable std::mutex lock_;
    std::vector<Stored> rows_;
    std::unique_ptr<Texts> texts_;
    std::array<std::size_t, kResultCategories> counts_{};
    std::string basePath_, verifyPath_, beginLine_, closingLine_, listName_;
    RunMode mode_ = RunMode::Compare;
    RunOutcome outcome_ = RunOutcome::Completed;
    std::string endError_, endFailedPath_;
    bool ended_ = false;
    std::uint64_t generation_ = 0;
};

// What a window shows of a store: its filter, its order and the index of the rows that pass,
// kept up to date as rows come while the run goes on.
class ResultsView {
  public:
    explicit ResultsView(const ResultsStore& store) : store_(&store) {}

    void SetFilter(ResultFilter filter);
    void SortBy(ResultColumn column, bool descending);
    // Takes the rows that came since the last look. How the index changed: nothing, rows
    // added at its end (from `firstAdded` on), or a new order.
    enum class Change { None, Appended, Reordered };
    Change Refresh(std::size_t* firstAdded = nullptr);
    // After SetFilter or SortBy: the index made anew.
    void Rebuild();

    std::size_t Size() const { return index_.size(); }
    std::uint32_t StoreIndex(std::size_t row) const { return index_[row]; }
    ResultRow Row(std::size_t row) const { return store_->Row(index_[row]); }
    const ResultFilter& Filter() const { return filter_; }
    ResultColumn SortColumn() const { return column_; }
    bool Descending() const { return descending_; }

  private:
    const ResultsStore* store_;
    ResultFilter filter_;
    // Path ascending is the order of a tree's listing, which the run reports in already.
    ResultColumn column_ = ResultColumn::Path;
    bool descending_ = false;
    bool arrivalOrder_ = true;  // no column chosen yet: rows in the order they came
    std::uint64_t generation_ = 0;
    std::size_t seen_ = 0;
    std::vector<std::uint32_t> index_;
};

}  // namespace results
