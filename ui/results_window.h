// The results window: every row of the dialog's runs in a virtual table (rows made on demand
// from the store, so a million open and scroll at once), category buttons with their counts
// that filter it, a text filter on the path, sorting by any column, and on the chosen rows:
// open the containing folder, copy the path or both paths. It follows a run while it goes on.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QTimer>
#include <array>

#include "results_store.h"

class QLineEdit;
class QPushButton;
class QTableView;

// The store's view as a table model: one row per index entry, columns as the store names them.
class ResultsModel final : public QAbstractTableModel {
  public:
    explicit ResultsModel(const results::ResultsStore& store, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    void sort(int column, Qt::SortOrder order) override;

    void SetFilter(results::ResultFilter filter);
    // Takes the rows that came since the last look, as inserted rows where they went to the end.
    void Refresh();
    results::ResultRow Row(int row) const { return view_.Row(static_cast<std::size_t>(row)); }
    const results::ResultsView& View() const { return view_; }

  private:
    results::ResultsView view_;
};

class ResultsWindow final : public QDialog {
  public:
    ResultsWindow(const results::ResultsStore& store, QWidget* parent);

    ResultsModel& Model() { return *model_; }
    QTableView& Table() { return *table_; }
    QPushButton& CategoryButton(results::ResultCategory category) {
        return *categoryButtons_[static_cast<int>(category)];
    }
    QLineEdit& TextFilter() { return *textFilter_; }
    // What the window takes from the store and shows: called by its timer while it is open.
    void Refresh();

    // The rows chosen in the table, in the table's order (the current row when none is chosen).
    std::vector<results::ResultRow> ChosenRows() const;
    // The text Copy Path and Copy Both Paths put on the clipboard: one line a row; both paths
    // are separated by a tab.
    static QString PathsText(const std::vector<results::ResultRow>& rows, bool both);
    // The folder Open Folder shows: the one that holds the row's item, in the Base tree where
    // it is there, else in the Verify tree.
    static QString ContainingFolder(const results::ResultRow& row);

    // Whether "Compare..." takes the row: a bad file with both its paths.
    static bool CanCompare(const results::ResultRow& row);
    QPushButton& CompareButton() { return *compare_; }

    // Writes the rows shown (or every row of the run, in the order they came) to `file`, in the
    // format its name asks for (results::ExportFormatOf). False when it could not be written.
    bool Export(const QString& file, bool everyRow = false) const;

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void ApplyFilter();
    void CopyPaths(bool both);
    void OpenFolder();
    void ExportRows(bool everyRow);
    void UpdateCompare();
    void CompareFiles();

    const results::ResultsStore& store_;
    ResultsModel* model_;
    QTableView* table_;
    QLineEdit* textFilter_;
    QPushButton* compare_;
    std::array<QPushButton*, results::kResultCategories> categoryButtons_{};
    QTimer refreshTimer_;
};
