// The results window.
#include "results_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <fstream>
#include <set>

#include "difference_window.h"
#include "main_dialog_layout.h"
#include "result_actions.h"
#include "result_exports.h"

namespace {

// Time between two polls of the store while the window is shown, so a running comparison updates
// the table about four times a second.
constexpr int kRefreshMilliseconds = 250;

// Paths and texts from the store are bytes in the locale's encoding. ApplyFilter converts the
// other way with toLocal8Bit, so the typed text and the stored paths are compared in the same
// encoding.
QString Local(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

}  // namespace

ResultsModel::ResultsModel(const results::ResultsStore& store, QObject* parent)
    : QAbstractTableModel(parent), view_(store) {
    // Takes in the rows the store already holds. No view is attached yet, so this needs no reset
    // signals.
    view_.Rebuild();
}

// A valid parent is a cell, and cells of a flat table have no children, so the answer there is 0.
int ResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(view_.Size());
}

int ResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : results::kResultColumns;
}

// The table asks for many roles for every visible cell. Alignment and the roles not handled are
// answered before Row is called, so a row is built only when its text or tooltip is wanted.
QVariant ResultsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || static_cast<std::size_t>(index.row()) >= view_.Size()) return {};
    const auto column = static_cast<results::ResultColumn>(index.column());
    const bool size =
        column == results::ResultColumn::BaseSize || column == results::ResultColumn::VerifySize;
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::AlignVCenter | (size ? Qt::AlignRight : Qt::AlignLeft));
    }
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    const results::ResultRow row = Row(index.row());
    // The tooltip is the same in every column: the full Base path, or the Verify path for a row
    // that has no Base path.
    if (role == Qt::ToolTipRole) {
        return Local(row.basePath.empty() ? row.verifyPath : row.basePath);
    }
    return Local(results::ColumnText(row, column));
}

QVariant ResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    return QString::fromUtf8(results::ColumnTitle(static_cast<results::ResultColumn>(section)));
}

// Told as a reset, so the table drops its selection and current row, and the window's modelReset
// connection then updates the Compare button. Qt's column -1, meaning no sort column, is passed on
// to SortBy like any other number.
void ResultsModel::sort(int column, Qt::SortOrder order) {
    beginResetModel();
    view_.SortBy(static_cast<results::ResultColumn>(column), order == Qt::DescendingOrder);
    endResetModel();
}

void ResultsModel::SetFilter(results::ResultFilter filter) {
    beginResetModel();
    view_.SetFilter(std::move(filter));
    endResetModel();
}

// Works on a copy because Qt requires beginInsertRows before the row count changes, while the kind
// of change is known only after the view has been refreshed. When nothing changed, the copy is
// dropped and the table is not disturbed.
void ResultsModel::Refresh() {
    const std::size_t before = view_.Size();
    // The index changes inside the calls that tell the view; a reorder is told as a reset.
    results::ResultsView next = view_;
    std::size_t first = 0;
    const results::ResultsView::Change change = next.Refresh(&first);
    if (change == results::ResultsView::Change::None) return;
    if (change == results::ResultsView::Change::Appended) {
        // Qt takes the first and last new row, both inclusive: growing from 100 rows to 130
        // announces rows 100 to 129. An insertion keeps the user's selection and scroll position,
        // which a reset would lose.
        beginInsertRows({}, static_cast<int>(before), static_cast<int>(next.Size()) - 1);
        view_ = std::move(next);
        endInsertRows();
    } else {
        beginResetModel();
        view_ = std::move(next);
        endResetModel();
    }
}

// The window keeps a reference to the store, so the store must outlive it. The model and the
// widgets are children of the window and are deleted with it.
ResultsWindow::ResultsWindow(const results::ResultsStore& store, QWidget* parent)
    : QDialog(parent), store_(store), model_(new ResultsModel(store, this)) {
    setWindowTitle(QStringLiteral("Results - ") + QString::fromUtf8(QORIN_MAIN_DIALOG_CAPTION));
    setAccessibleName(QStringLiteral("Results"));
    setSizeGripEnabled(true);

    auto* categories = new QHBoxLayout;
    for (int i = 0; i < results::kResultCategories; ++i) {
        auto* button = new QPushButton(this);
        button->setCheckable(true);
        // Checked before toggled is connected. ApplyFilter reads every category button and the
        // text field, and neither the later buttons nor the field exist yet at this point.
        button->setChecked(true);
        button->setAccessibleDescription(QStringLiteral("Shows or hides the rows of this kind"));
        connect(button, &QPushButton::toggled, this, &ResultsWindow::ApplyFilter);
        categoryButtons_[i] = button;
        categories->addWidget(button);
    }
    categories->addStretch();

    auto* filterLabel = new QLabel(QStringLiteral("&Filter:"), this);
    textFilter_ = new QLineEdit(this);
    textFilter_->setPlaceholderText(QStringLiteral("part of a path"));
    textFilter_->setAccessibleName(QStringLiteral("Filter on the path"));
    textFilter_->setClearButtonEnabled(true);
    filterLabel->setBuddy(textFilter_);
    connect(textFilter_, &QLineEdit::textChanged, this, &ResultsWindow::ApplyFilter);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(filterLabel);
    filterRow->addWidget(textFilter_, 1);

    table_ = new QTableView(this);
    table_->setModel(model_);
    table_->setAccessibleName(QStringLiteral("Results"));
    table_->setSortingEnabled(true);
    table_->horizontalHeader()->setSortIndicatorShown(true);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Every row as high as the first: the view never measures a million of them.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 6);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(false);
    // Each column as wide as its longest usual text; Why takes the rest.
    const QFontMetrics metrics = table_->fontMetrics();
    // The width of a sample text plus three average characters for the cell's margins. The samples
    // stand in for measuring the rows, which would mean building them all.
    const auto width = [&metrics](const char* text) {
        return metrics.horizontalAdvance(QString::fromUtf8(text)) + metrics.averageCharWidth() * 3;
    };
    table_->setColumnWidth(static_cast<int>(results::ResultColumn::Kind), width("Missing folder"));
    table_->setColumnWidth(static_cast<int>(results::ResultColumn::Path),
                           metrics.averageCharWidth() * 36);
    table_->setColumnWidth(static_cast<int>(results::ResultColumn::OtherEntry),
                           width("Verify entry"));
    table_->setColumnWidth(static_cast<int>(results::ResultColumn::BaseSize), width("9999999999"));
    table_->setColumnWidth(static_cast<int>(results::ResultColumn::VerifySize),
                           width("9999999999"));
    // A sort chosen before any: the order the run found the rows in stays until a click.
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);

    auto* open = new QPushButton(QStringLiteral("&Open Folder"), this);
    auto* copy = new QPushButton(QStringLiteral("&Copy Path"), this);
    auto* copyBoth = new QPushButton(QStringLiteral("Copy &Both Paths"), this);
    compare_ = new QPushButton(QStringLiteral("Co&mpare\u2026"), this);
    compare_->setAccessibleName(QStringLiteral("Compare the two files"));
    // No row is current at the start. UpdateCompare enables the button once the current row is one
    // that can be compared.
    compare_->setEnabled(false);
    connect(compare_, &QPushButton::clicked, this, &ResultsWindow::CompareFiles);
    // Must come after setModel, which gives the table a new selection model; a connection to an
    // earlier one would go silent.
    connect(table_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ResultsWindow::UpdateCompare);
    // A reset clears the current row without emitting currentChanged, so the button needs this
    // second trigger. It is connected after setModel, so the selection model has already handled
    // the reset when UpdateCompare runs.
    connect(model_, &QAbstractItemModel::modelReset, this, &ResultsWindow::UpdateCompare);
    auto* exportRows = new QPushButton(QStringLiteral("&Export\u2026"), this);
    auto* exportAll = new QPushButton(QStringLiteral("Export &All\u2026"), this);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    exportRows->setAccessibleName(QStringLiteral("Export the rows shown"));
    connect(exportRows, &QPushButton::clicked, this, [this] { ExportRows(false); });
    exportAll->setAccessibleName(QStringLiteral("Export every row"));
    connect(exportAll, &QPushButton::clicked, this, [this] { ExportRows(true); });
    open->setAccessibleName(QStringLiteral("Open the containing folder"));
    copy->setAccessibleName(QStringLiteral("Copy the path"));
    copyBoth->setAccessibleName(QStringLiteral("Copy both paths"));
    close->setAccessibleName(QStringLiteral("Close"));
    connect(open, &QPushButton::clicked, this, &ResultsWindow::OpenFolder);
    connect(copy, &QPushButton::clicked, this, [this] { CopyPaths(false); });
    connect(copyBoth, &QPushButton::clicked, this, [this] { CopyPaths(true); });
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    // The activated index is ignored: OpenFolder works from the chosen rows, as it does for the
    // button.
    connect(table_, &QTableView::activated, this, &ResultsWindow::OpenFolder);  // Enter
    connect(new QShortcut(QKeySequence::Copy, table_), &QShortcut::activated, this,
            [this] { CopyPaths(false); });
    auto* actions = new QHBoxLayout;
    for (QPushButton* button : {open, copy, copyBoth, compare_, exportRows, exportAll}) {
        actions->addWidget(button);
    }
    actions->addStretch();
    actions->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(categories);
    layout->addLayout(filterRow);
    layout->addWidget(table_, 1);
    layout->addLayout(actions);

    const int unit = fontMetrics().averageCharWidth();
    resize(unit * 150, fontMetrics().height() * 32);
    refreshTimer_.setInterval(kRefreshMilliseconds);
    connect(&refreshTimer_, &QTimer::timeout, this, &ResultsWindow::Refresh);
    // Gives the category buttons their first texts, as they are created blank. The timer starts
    // only in showEvent.
    Refresh();
}

// Refreshes at once, so rows that came while the window was hidden appear without waiting for the
// first tick.
void ResultsWindow::showEvent(QShowEvent* event) {
    Refresh();
    refreshTimer_.start();
    QDialog::showEvent(event);
}

void ResultsWindow::hideEvent(QHideEvent* event) {
    refreshTimer_.stop();
    QDialog::hideEvent(event);
}

// The counts come from the store and not from the filtered view, so a category that is switched
// off still shows how many rows it has.
void ResultsWindow::Refresh() {
    model_->Refresh();
    const auto counts = store_.Counts();
    for (int i = 0; i < results::kResultCategories; ++i) {
        const QString name =
            QString::fromUtf8(results::CategoryName(static_cast<results::ResultCategory>(i)));
        const QString text = QStringLiteral("%1 (%2)").arg(name).arg(counts[i]);
        // Most ticks change nothing; skipping them avoids needless repaints and accessible name
        // changes four times a second.
        if (categoryButtons_[i]->text() == text) continue;
        categoryButtons_[i]->setText(text);
        categoryButtons_[i]->setAccessibleName(text);
    }
}

// Rebuilds the whole filter from the widgets on each toggle or text change. Category i is bit i:
// with only categories 0 and 2 checked, the mask is 1 | 4 = 5, and with none checked it is 0.
void ResultsWindow::ApplyFilter() {
    results::ResultFilter filter;
    filter.categories = 0;
    for (int i = 0; i < results::kResultCategories; ++i) {
        if (categoryButtons_[i]->isChecked()) filter.categories |= 1u << i;
    }
    filter.text = textFilter_->text().toLocal8Bit().toStdString();
    model_->SetFilter(std::move(filter));
}

std::vector<results::ResultRow> ResultsWindow::ChosenRows() const {
    // The selection lists rows in the order they were selected; the set puts them in table order.
    // Selecting 7, 2 and 5 gives 2, 5, 7.
    std::set<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
        rows.insert(index.row());
    }
    if (rows.empty() && table_->currentIndex().isValid()) rows.insert(table_->currentIndex().row());
    std::vector<results::ResultRow> chosen;
    for (int row : rows) chosen.push_back(model_->Row(row));
    return chosen;
}

QString ResultsWindow::PathsText(const std::vector<results::ResultRow>& rows, bool both) {
    return Local(results::PathsText(rows, both, "\n"));
}

// The parent of the row's item, worked out from the path text, so the item itself need not exist:
// /a/b/c.txt gives /a/b. A row without a path gives an empty string, and OpenFolder then does
// nothing.
QString ResultsWindow::ContainingFolder(const results::ResultRow& row) {
    const std::string& path = results::ItemPath(row);
    if (path.empty()) return {};
    return QFileInfo(Local(path)).absolutePath();
}

void ResultsWindow::CopyPaths(bool both) {
    const QString text = PathsText(ChosenRows(), both);
    // With no row chosen the clipboard keeps what it had.
    if (!text.isEmpty()) QApplication::clipboard()->setText(text);
}

void ResultsWindow::OpenFolder() {
    const std::vector<results::ResultRow> rows = ChosenRows();
    if (rows.empty()) return;
    // Only the topmost chosen row counts, so a large selection does not open a window for each
    // row.
    const QString folder = ContainingFolder(rows.front());
    // The desktop's own file manager, as xdg-open chooses it.
    if (!folder.isEmpty()) QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool ResultsWindow::CanCompare(const results::ResultRow& row) { return results::CanCompare(row); }

// Follows the current row, not the selection, and CompareFiles uses the same row, so the button's
// state matches what a click would open.
void ResultsWindow::UpdateCompare() {
    const QModelIndex current = table_->currentIndex();
    compare_->setEnabled(current.isValid() && CanCompare(model_->Row(current.row())));
}

void ResultsWindow::CompareFiles() {
    const QModelIndex current = table_->currentIndex();
    if (!current.isValid()) return;
    // The row is fetched before exec, whose event loop keeps the refresh timer running: a reset
    // meanwhile may put another row at this number or clear the current one.
    const results::ResultRow row = model_->Row(current.row());
    if (!CanCompare(row)) return;
    DifferenceWindow window({.basePath = row.basePath,
                             .verifyPath = row.verifyPath,
                             .baseSize = row.baseSize,
                             .verifySize = row.verifySize,
                             .firstDifference = row.firstDifference},
                            this);
    window.exec();
}

bool ResultsWindow::Export(const QString& file, bool everyRow) const {
    // Binary mode keeps line ends as the exporter writes them on every platform. An existing file
    // is emptied as soon as it is opened.
    std::ofstream out(QFile::encodeName(file).toStdString(), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    // A fresh view on the store carries neither the table's filter nor its sort order. It is
    // filled only when every row is wanted; otherwise the table's own view is written as shown.
    results::ResultsView every(store_);
    if (everyRow) every.Rebuild();
    return results::WriteExport(out, results::ExportFormatOf(file.toStdString()), store_,
                                everyRow ? every : model_->View());
}

void ResultsWindow::ExportRows(bool everyRow) {
    const QString file = QFileDialog::getSaveFileName(
        this, everyRow ? QStringLiteral("Export Every Result") : QStringLiteral("Export Results"),
        QStringLiteral("results.csv"),
        QStringLiteral(
            "CSV for a spreadsheet (*.csv);;JSON Lines (*.jsonl);;HTML report (*.html)"));
    // An empty name means the user cancelled, which is not reported as a failure.
    if (file.isEmpty()) return;
    if (!Export(file, everyRow)) {
        QMessageBox::warning(this, windowTitle(),
                             QStringLiteral("The rows could not be written to %1.").arg(file));
    }
}
