// The results window: opened by "Results…" once a run has begun, its rows, category buttons and
// text filter on a real run, the paths it copies and opens, its accessible names, and a million
// rows within 200 MiB.
#include "results_window.h"

#include <QAccessible>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTableView>
#include <QTextBrowser>
#include <cstdlib>
#include <fstream>
#include <string>

#include "dialog_run.h"
#include "difference_window.h"
#include "temp_tree.h"
#include "ui_test_support.h"
#include "verify_state.h"

namespace {

// The control numbers that ControlByNumber looks up in the main dialog: the first opens the
// results window, the second starts a run.
constexpr int kResultsButton = 1033;
constexpr int kVerifyButton = 1004;

// The resident memory of this process, in bytes.
long long ResidentBytes() {
    // The file is read word by word, so the number that follows the label "VmRSS:" comes next in
    // the stream. The kernel gives it in KiB, hence the factor of 1024.
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word) {
        if (word == "VmRSS:") {
            long long kib = 0;
            status >> kib;
            return kib * 1024;
        }
    }
    // Reached when the file can't be opened or has no such label. The memory test checks for a
    // value above zero before it relies on the figure.
    return -1;
}

// "Results…", whose mnemonic is Alt+R.
ResultsWindow* OpenResults(CMainDlg* dialog) {
    auto* button = ControlByNumber<QPushButton>(dialog, kResultsButton);
    // A wrong mnemonic is reported as nullptr, the same as a window that did not open, so callers
    // have to check the pointer before they use it.
    if (button->shortcut() != QKeySequence(Qt::ALT | Qt::Key_R)) return nullptr;
    button->click();
    // The click returns no window, so it is looked for among the dialog's children by its type.
    // The first match is taken.
    for (QDialog* child : dialog->findChildren<QDialog*>()) {
        if (auto* results = dynamic_cast<ResultsWindow*>(child)) return results;
    }
    return nullptr;
}

}  // namespace

// Each private slot is a test that Qt Test calls by itself, with init() before and cleanup() after
// it. The first test goes through the main dialog and a real run; the others fill a ResultsStore
// by hand or use the window's static functions, which keeps their rows exact and needs no worker.
class ResultsWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        RemoveSettings();
        ResetRecordInputs();
    }

    // The two trees give one missing file (docs/lost.txt), one bad file (b.bin) and two extra
    // entries (the folder new and the file in it). docs/keep.txt is equal on both sides and must
    // give no problem row.
    void opensOnceARunHasBegunAndFiltersItsRows() {
        TempTree base, copy;
        base.File("docs/lost.txt", "l");
        base.File("docs/keep.txt", "same");
        copy.File("docs/keep.txt", "same");
        base.PatternFile("b.bin", 5000);
        // The third argument is the offset of the byte that is made to differ; the same number has
        // to come back in the bad row's reason below.
        copy.PatternFile("b.bin", 5000, 1234);
        copy.File("new/added.txt", "a");
        const auto dialog = OpenMainDialog();
        auto* button = ControlByNumber<QPushButton>(dialog.get(), kResultsButton);
        // No run has begun yet, so there is nothing to show. The button is looked at again right
        // after the click that starts the run, before its end is awaited.
        QVERIFY(!button->isEnabled());
        SetPaths(base.root().c_str(), copy.root().c_str());
        ControlByNumber<QPushButton>(dialog.get(), kVerifyButton)->click();
        QVERIFY(button->isEnabled());
        QVERIFY(WaitForRunEnd(dialog.get()));

        ResultsWindow* results = OpenResults(dialog.get());
        QVERIFY(results != nullptr && results->isVisible());
        QVERIFY(results->windowTitle().contains(QStringLiteral("Results")));
        // Only the first count is polled for, with the event loop running. The two after it are
        // compared once, so they must be right as soon as the first one is.
        results->Refresh();
        QTRY_COMPARE(results->CategoryButton(results::ResultCategory::Missing).text(),
                     QStringLiteral("Missing (1)"));
        QCOMPARE(results->CategoryButton(results::ResultCategory::Bad).text(),
                 QStringLiteral("Bad (1)"));
        QCOMPARE(results->CategoryButton(results::ResultCategory::Extra).text(),
                 QStringLiteral("Extra (2)"));  // the folder and the file in it

        // Notes off, then each category alone, then a path filter.
        results->CategoryButton(results::ResultCategory::Notes).setChecked(false);
        // One missing, one bad and two extra rows are left: 1 + 1 + 2 = 4.
        QCOMPARE(results->Model().rowCount(), 4);
        results->CategoryButton(results::ResultCategory::Extra).setChecked(false);
        results->CategoryButton(results::ResultCategory::Missing).setChecked(false);
        // Without the two extra rows and the missing one, only the bad file remains, so row 0 can
        // be checked without knowing the sort order.
        QCOMPARE(results->Model().rowCount(), 1);
        QCOMPARE(QString::fromStdString(results->Model().Row(0).why),
                 QStringLiteral("first difference at byte 1234"));
        // Both categories are shown again before the text filter is tried, so that the single row
        // left afterwards is the filter's work and not that of the buttons.
        results->CategoryButton(results::ResultCategory::Missing).setChecked(true);
        results->CategoryButton(results::ResultCategory::Extra).setChecked(true);
        // Typed in capitals while the path is in small letters, so the filter has to ignore case.
        // Of the four rows only docs/lost.txt matches.
        QTest::keyClicks(&results->TextFilter(), QStringLiteral("DOCS"));
        QCOMPARE(results->Model().rowCount(), 1);
        QCOMPARE(results->Model().Row(0).path, std::string("docs/lost.txt"));

        // The row chosen: its path, its folder.
        results->Table().setFocus();
        results->Table().selectRow(0);
        const std::vector<results::ResultRow> chosen = results->ChosenRows();
        QCOMPARE(chosen.size(), std::size_t{1});
        // Both paths are asked for, but a missing file's row has only its base path, so neither a
        // tab nor a second path may follow.
        QCOMPARE(ResultsWindow::PathsText(chosen, true),
                 QString::fromStdString(base.Path("docs/lost.txt")));
        QCOMPARE(ResultsWindow::ContainingFolder(chosen[0]),
                 QString::fromStdString(base.Path("docs")));
    }

    // The names arrive as m, z, a, an order that is neither ascending nor descending, so each of
    // the three states of the table has a different first row.
    void sortsByAClickOnAColumn() {
        results::ResultsStore store;
        store.Begin({.text = "begin", .basePath = "/b", .verifyPath = "/v"});
        for (const char* name : {"m", "z", "a"}) {
            store.Problem({.kind = LineKind::MissingFile, .root = "/b", .relative = name});
        }
        // The window goes on reading this store, as the row added later shows. The store is
        // therefore declared first and destroyed last.
        ResultsWindow window(store, nullptr);
        window.show();
        QCOMPARE(window.Model().Row(0).path, std::string("m"));  // the order of arrival
        // Setting the indicator makes the header emit its sort signal, which stands in for a mouse
        // click. Column 1 orders the rows by path.
        window.Table().horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
        QCOMPARE(window.Model().Row(0).path, std::string("a"));
        window.Table().horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
        QCOMPARE(window.Model().Row(0).path, std::string("z"));
        // A row that comes later takes its place in the order.
        store.Problem({.kind = LineKind::MissingFile, .root = "/b", .relative = "zz"});
        // Takes in the row added since the window was made. In descending order "zz" comes before
        // "z", so it must land in row 0 and not at the end.
        window.Refresh();
        QCOMPARE(window.Model().rowCount(), 4);
        QCOMPARE(window.Model().Row(0).path, std::string("zz"));
    }

    // The rows are built by hand, one with both paths and one with only a verify path. With true,
    // both paths of a row are joined by a tab; with false, one path a row is given, the base path
    // or, where that is empty, the verify path. Rows are separated by a line feed, with none after
    // the last.
    void bothPathsOfAPairAreCopiedWithATab() {
        results::ResultRow pair;
        pair.basePath = "/b/Docs";
        pair.verifyPath = "/v/DOCS";
        results::ResultRow extra;
        extra.verifyPath = "/v/new";
        QCOMPARE(ResultsWindow::PathsText({pair, extra}, true),
                 QStringLiteral("/b/Docs\t/v/DOCS\n/v/new"));
        QCOMPARE(ResultsWindow::PathsText({pair, extra}, false), QStringLiteral("/b/Docs\n/v/new"));
        QCOMPARE(ResultsWindow::ContainingFolder(extra), QStringLiteral("/v"));
    }

    void exportsTheRowsShownOrEveryRow() {
        results::ResultsStore store;
        store.Begin({.text = "Begin Verify - (Mon Jan 04 00:00:00 AM) .....",
                     .basePath = "/media/base",
                     .verifyPath = "/media/copy"});
        // The last name begins with "=", which a spreadsheet would take for a formula. It is there
        // for the check on the CSV text below.
        for (const char* name : {"photos/a.jpg", "photos/b.jpg", "docs/c.txt", "=1+2"}) {
            store.Problem({.kind = LineKind::MissingFile, .root = "/media/base", .relative = name});
        }
        store.Problem({.kind = LineKind::ExtraFile, .root = "/media/copy", .relative = "docs/new"});
        store.End({.outcome = RunOutcome::Completed, .text = "VERIFICATION COMPLETE"});
        ResultsWindow window(store, nullptr);
        window.show();
        // Hides the one extra file, so that the two exports below must leave it out and the later
        // export of every row must bring it back.
        window.CategoryButton(results::ResultCategory::Extra).setChecked(false);
        TempTree tree;
        const QString csv = QString::fromStdString(tree.Path("shown.csv"));
        const QString html = QString::fromStdString(tree.Path("shown.html"));
        // The ending of the file name decides the format: the same call writes CSV here and HTML
        // on the next line.
        QVERIFY(window.Export(csv));
        QVERIFY(window.Export(html));
        QFile csvFile(csv);
        QVERIFY(csvFile.open(QIODevice::ReadOnly));
        const QByteArray rows = csvFile.readAll();
        QCOMPARE(rows.count("\r\n"), 5);  // the header and the four missing files
        // The apostrophe put before the name makes a spreadsheet read the cell as text. The JSON
        // Lines export below has the name without it.
        QVERIFY(rows.contains("'=1+2"));
        QVERIFY(!rows.contains("docs/new"));
        QFile htmlFile(html);
        QVERIFY(htmlFile.open(QIODevice::ReadOnly));
        const QByteArray page = htmlFile.readAll();
        QVERIFY(page.contains("VERIFICATION COMPLETE"));
        QVERIFY(!page.contains("docs/new"));
        // Where tidy is installed, it finds no fault in the page.
        if (std::system("tidy -v > /dev/null 2>&1") == 0) {
            // With -q and -e tidy prints only its findings and no page. Its exit status is 0 only
            // when there are neither errors nor warnings.
            const std::string check = "tidy -q -e " + tree.Path("shown.html");
            QCOMPARE(std::system(check.c_str()), 0);
        }
        // A folder that does not exist has to make the export return false; it is not created on
        // the way.
        QVERIFY(!window.Export(QString::fromStdString(tree.Path("no such folder/x.csv"))));

        // Every row, whatever is shown, and as JSON Lines: the begin, a record a row, the end.
        const QString all = QString::fromStdString(tree.Path("all.JSONL"));
        // The second argument asks for every row, so the hidden extra file is written too. The
        // ending in capitals must still be recognised.
        QVERIFY(window.Export(all, true));
        QFile allFile(all);
        QVERIFY(allFile.open(QIODevice::ReadOnly));
        const QList<QByteArray> records = allFile.readAll().split('\n');
        QCOMPARE(records.size(), 8);  // 7 lines and the empty text after the last line end
        QVERIFY(records[0].startsWith("{\"type\":\"begin\""));
        // Record 0 is the begin, so the four missing files are records 1 to 4 in order of arrival,
        // with "=1+2" as the fourth. The extra file follows as 5 and the end as 6.
        QVERIFY(records[4].contains("\"relative\":\"=1+2\""));
        QVERIFY(records[5].startsWith("{\"type\":\"extra_file\""));
        QVERIFY(records[6].startsWith("{\"type\":\"end\""));
    }

    // "Compare..." takes a bad file's row, and shows the bytes around its first difference.
    void comparesABadPairInHex() {
        TempTree base, copy;
        std::string bytes(300, 'a');
        base.File("f.bin", bytes);
        // Offset 200 is the only difference: 'B' is 0x42 among bytes of 0x61, which makes it easy
        // to find in the hex text.
        bytes[200] = 'B';
        copy.File("f.bin", bytes);
        results::ResultsStore store;
        store.Begin(
            {.text = "begin", .basePath = base.root().c_str(), .verifyPath = copy.root().c_str()});
        store.Problem(
            {.kind = LineKind::MissingFile, .root = base.root().c_str(), .relative = "gone"});
        store.Problem({.kind = LineKind::BadFile,
                       .root = copy.root().c_str(),
                       .relative = "f.bin",
                       .baseEntry = "f.bin",
                       .verifyEntry = "f.bin",
                       .reason = BadReason::Differs,
                       .baseSize = 300,
                       .verifySize = 300,
                       .firstDifference = 200});
        ResultsWindow window(store, nullptr);
        window.show();
        // Row 0 is the missing file, which has nothing to be compared with, so the button must be
        // off. Row 1 is the bad file and must turn it on.
        window.Table().setCurrentIndex(window.Model().index(0, 0));
        QVERIFY(!window.CompareButton().isEnabled());
        window.Table().setCurrentIndex(window.Model().index(1, 0));
        QVERIFY(window.CompareButton().isEnabled());
        const results::ResultRow row = window.Model().Row(1);
        QVERIFY(ResultsWindow::CanCompare(row));
        // The window is built straight from the row's own fields, so this also shows that a row
        // carries all that a comparison needs.
        DifferenceWindow compare({.basePath = row.basePath,
                                  .verifyPath = row.verifyPath,
                                  .baseSize = row.baseSize,
                                  .verifySize = row.verifySize,
                                  .firstDifference = row.firstDifference},
                                 &window);
        compare.show();
        QVERIFY(compare.windowTitle().startsWith(QStringLiteral("Compare")));
        QCOMPARE(compare.Message().text(), QStringLiteral("First difference at byte 200 (0xc8)."));
        // Byte 200 lies in the row of 16 that starts at 192 (0xc0). The region begins two rows
        // earlier: 192 - 32 = 160.
        QCOMPARE(compare.Region().offset, 160u);
        const QString verifyText = compare.Bytes(dialog::Side::Verify).toPlainText();
        // In the row at 0xc0 byte 200 is the ninth, since 200 - 192 = 8, so 42 comes first after
        // the wider gap in the middle.
        QVERIFY2(verifyText.contains(QStringLiteral("000000c0  61 61 61 61 61 61 61 61  42 61")),
                 qPrintable(verifyText));
        QVERIFY(compare.Bytes(dialog::Side::Base).toHtml().contains(QStringLiteral("font-weight")));
        QCOMPARE(compare.Bytes(dialog::Side::Base).accessibleName(), QStringLiteral("Base bytes"));
        QCOMPARE(compare.Bytes(dialog::Side::Verify).accessibleName(),
                 QStringLiteral("Verify bytes"));
        // Focus can only be demanded of an active window, and some platforms don't activate one
        // that a test shows. In that case the check lets it pass.
        QVERIFY(compare.Bytes(dialog::Side::Base).hasFocus() || !compare.isActiveWindow());
    }

    void everyControlHasAUniqueAccessibleName() {
        results::ResultsStore store;
        ResultsWindow window(store, nullptr);
        window.show();
        QSet<QString> names;
        for (QWidget* child : window.findChildren<QWidget*>()) {
            // Only what a user can see and reach by keyboard needs a name here; hidden children
            // and those that take no focus are passed over.
            if (!child->isVisible() || child->focusPolicy() == Qt::NoFocus) continue;
            if (qobject_cast<QPushButton*>(child) == nullptr &&
                qobject_cast<QLineEdit*>(child) == nullptr &&
                qobject_cast<QTableView*>(child) == nullptr) {
                continue;
            }
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(child);
            QVERIFY(face != nullptr);
            const QString name = face->text(QAccessible::Name);
            QVERIFY2(!name.isEmpty(), child->metaObject()->className());
            QVERIFY2(!names.contains(name), qPrintable(name));
            names.insert(name);
        }
        // Guards against a loop that skipped too much and so proved nothing: one name for each
        // category button and at least seven more must have been collected.
        QVERIFY(names.size() >= results::kResultCategories + 7);
    }

    void aMillionRowsOpenSortAndScrollWithin200MiB() {
        // Taken before the store exists, so that the difference at the end covers the rows as well
        // as the window.
        const long long before = ResidentBytes();
        QVERIFY(before > 0);
        auto store = std::make_unique<results::ResultsStore>();
        store->Begin({.text = "begin", .basePath = "/media/base", .verifyPath = "/media/copy"});
        char relative[64];
        for (int i = 0; i < 1000000; ++i) {
            // The numbers are padded with zeros, so that the order of the text is also the order
            // of the numbers; the check on the descending sort depends on it. The result has 27
            // characters and fits the buffer.
            std::snprintf(relative, sizeof relative, "photos/%04d/IMG_%07d.jpg", i % 1000, i);
            // Every third row is bad, beginning with 0: 333,334 bad rows and 666,666 missing ones.
            // The missing ones carry -1 for their sizes and null for their entries.
            const bool bad = i % 3 == 0;
            store->Problem({.kind = bad ? LineKind::BadFile : LineKind::MissingFile,
                            .root = "/media/base",
                            .relative = relative,
                            .baseEntry = bad ? relative : nullptr,
                            .verifyEntry = bad ? relative : nullptr,
                            .reason = bad ? BadReason::Differs : BadReason::None,
                            .baseSize = bad ? 4000000 + i : -1,
                            .verifySize = bad ? 4000000 + i : -1,
                            .firstDifference = bad ? i : -1});
        }
        ResultsWindow window(*store, nullptr);
        window.show();
        QCOMPARE(window.Model().rowCount(), 1000000);
        window.Table().horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
        // The highest folder is 0999, and the highest number in it is 999,999, since 999,999 %
        // 1000 = 999.
        QCOMPARE(window.Model().Row(0).path, std::string("photos/0999/IMG_0999999.jpg"));
        window.Table().horizontalHeader()->setSortIndicator(4, Qt::AscendingOrder);
        window.Table().scrollToBottom();
        QCoreApplication::processEvents();
        // 999,999 is divisible by 3, so the last row added is a bad one with a size of 4,000,000 +
        // 999,999, the largest of all.
        QCOMPARE(window.Model().Row(999999).verifySize, 4999999);
        window.CategoryButton(results::ResultCategory::Bad).setChecked(false);
        QCOMPARE(window.Model().rowCount(), 666666);
        // Draws the whole window once more, so that painting the filtered table is part of the
        // memory measured next.
        window.grab();
        // The store and the window are both still alive here, so their memory is counted.
        const long long used = ResidentBytes() - before;
        qInfo("a million rows: %lld MiB", used >> 20);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // The sanitizers keep shadow memory and freed blocks of their own: the bound is the
        // program's, measured in the builds users run.
        QVERIFY2(used < 200LL << 20, qPrintable(QString::number(used >> 20)));
#endif
    }

    void cleanup() {
        // A worker still running could write to the shared record while it is being reset, so its
        // end is awaited first.
        QTRY_COMPARE_WITH_TIMEOUT(verifyState().running.load(), 0, kPatienceMs);
        ResetRecordInputs();
    }
};

// The class with Q_OBJECT is defined in a source file, so the code that moc generates for it has
// to be included after it, as the next line does.
QORIN_UI_TEST_MAIN(ResultsWindowTest)
#include "results_window_test.moc"
