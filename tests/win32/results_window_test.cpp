// qorin.exe's results window over a run of 100,000 rows, driven through its controls'
// messages as a user's clicks and keys send them: the rows the list shows, the category
// buttons' counts and filters, the text filter, the order by a header click, rows that come
// while the window is open, the keyboard, the files Export writes, and the Explorer command
// line Open Folder would run (Explorer itself is never started). Needs a display
// (tests/win32/results_window_test.sh).
#include "results_window.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <objbase.h>
#include <windowsx.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "difference_window.h"
#include "wide_text.h"

namespace {

// A multiple of four, so the four kinds of row share it equally, 25,000 each, and the last row,
// 99,999, is an unreadable one (99,999 % 4 is 3).
constexpr int kRows = 100000;
// The space and the comma must reach Explorer inside quotes, as one path.
constexpr char kBase[] = R"(C:\Base, copy 1)";
// The quotes make every path under this root one that Explorer may not be given, while the
// clipboard can still take it.
constexpr char kVerify[] = R"(D:\Verify "x" /select)";

// Row i of the run: a missing, an extra, a bad and an unreadable file in turn, 1,000 to a
// folder, each with a size of its own.
void SendRow(results::ResultsStore& store, int i) {
    // Row 42,001 becomes dir42\file-42001.txt. The event below borrows these characters through
    // c_str(), so the string has to live until store.Problem returns.
    const std::string relative =
        "dir" + std::to_string(i / 1000) + "\\file-" + std::to_string(i) + ".txt";
    ProblemEvent event;
    event.relative = relative.c_str();
    event.baseEntry = relative.c_str();
    event.verifyEntry = relative.c_str();
    // Since the size is the row's number, no two rows share a Base size and an order by that
    // column has one right answer.
    event.baseSize = i;
    event.verifySize = i + 1;
    switch (i % 4) {
        case 0:
            event.kind = LineKind::MissingFile;
            event.root = kBase;
            event.verifyEntry = nullptr;
            // A size of -1 stands for no file on that side and shows as an empty cell, unlike the
            // 0 of row 0, which is a real size.
            event.verifySize = -1;
            break;
        case 1:
            event.kind = LineKind::ExtraFile;
            event.root = kVerify;
            event.baseEntry = nullptr;
            // Without a Base size these rows come before size 0 when the list is sorted upwards by
            // that column.
            event.baseSize = -1;
            break;
        case 2:
            event.kind = LineKind::BadFile;
            event.reason = BadReason::Differs;
            // Row 2 is the first of this kind; its Why cell is built from this number, "first
            // difference at byte 7".
            event.firstDifference = 7;
            break;
        default:
            event.kind = LineKind::BadFile;
            // The kind is the same as for a file that differs; the reason is what puts the row
            // under Unreadable instead of Bad, and the failure's text becomes its Why cell.
            event.reason = BadReason::Unreadable;
            event.failure.text = "Access is denied.";
            break;
    }
    store.Problem(event);
}

results::ResultsStore& Store() {
    // Allocated once and not deleted, so the store is still there for the window, which the suite
    // leaves open, whatever order static objects are destroyed in at exit.
    static results::ResultsStore& store = *new results::ResultsStore;
    return store;
}

// One window and one store serve the whole suite, so the sort order, the filter, the selection and
// added rows carry over from one test to the next. The tests therefore put back the filters they
// change, and those that need a certain order set it first. googletest runs them in the order they
// are written unless told to shuffle.
class ResultsWindowTest : public ::testing::Test {
  protected:
    // The list-view class has to be registered before a window can create such a control, so the
    // common controls come first. The store is filled before the window opens, which makes the
    // first test check rows that were there at the start.
    static void SetUpTestSuite() {
        const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_LISTVIEW_CLASSES};
        InitCommonControlsEx(&controls);
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        results::ResultsStore& store = Store();
        store.Begin(BeginEvent{.text = "begin", .basePath = kBase, .verifyPath = kVerify});
        for (int i = 0; i < kRows; ++i) SendRow(store, i);
        // The note comes last, so it is row kRows in the run's order. It has neither a path nor a
        // size, which puts it at the top of an ascending sort by path.
        store.Note(NoteEvent{.kind = NoteKind::SameFiles, .text = "a note of the run"});
        window_ = ShowResultsWindow(nullptr, GetModuleHandleW(nullptr), store);
    }

    void SetUp() override {
        // A fatal failure in SetUp makes googletest skip the test's body, so no test sends
        // messages to a null window.
        ASSERT_NE(window_, nullptr);
        Pump();
    }

    // The messages the window has been sent: a click's, a paint's.
    static void Pump() {
        MSG message;
        // PeekMessageW does not wait, so the loop ends once the thread's queue is empty. The null
        // window takes in messages for the child controls too.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // The results window sees each message first, as in a real message loop; one it
            // reports as handled must not be dispatched a second time.
            if (!ResultsWindowMessage(&message)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
        }
    }

    static HWND Control(int id) { return GetDlgItem(window_, id); }
    static HWND List() { return Control(kResultsList); }
    static int Count() { return ListView_GetItemCount(List()); }

    // The row is a position in the list as now sorted and filtered, not the number given to
    // SendRow. The text comes from the control itself, cut at 511 characters.
    static std::wstring Cell(int row, results::ResultColumn column) {
        wchar_t text[512] = L"";
        LVITEMW item{};
        item.iSubItem = static_cast<int>(column);
        item.pszText = text;
        item.cchTextMax = 512;
        SendMessageW(List(), LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
        return text;
    }
    static std::wstring Text(HWND control) {
        wchar_t text[512] = L"";
        GetWindowTextW(control, text, 512);
        return text;
    }
    static std::wstring CategoryText(results::ResultCategory category) {
        // The category buttons' ids follow one another in the order of the enum, so adding the
        // category's value to the first id finds its button.
        return Text(Control(kResultsCategoryButton + static_cast<int>(category)));
    }
    static void Click(int id) {
        // BM_CLICK presses and releases the button before SendMessageW returns; Pump then handles
        // whatever that left in the queue.
        SendMessageW(Control(id), BM_CLICK, 0, 0);
        Pump();
    }
    // What the list tells its window when a column's header is clicked.
    static void ClickHeader(results::ResultColumn column) {
        // The notification is made by hand and sent straight to the window, so the test needs no
        // mouse position and no column scrolled into view.
        NMLISTVIEW click{};
        click.hdr.hwndFrom = List();
        click.hdr.idFrom = kResultsList;
        click.hdr.code = LVN_COLUMNCLICK;
        click.iItem = -1;
        click.iSubItem = static_cast<int>(column);
        SendMessageW(window_, WM_NOTIFY, kResultsList, reinterpret_cast<LPARAM>(&click));
        Pump();
    }
    static void Choose(int row) {
        // Index -1 means every row: the old selection and focus are cleared first, so that just
        // the given row is chosen afterwards.
        ListView_SetItemState(List(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
        ListView_SetItemState(List(), row, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
    }
    // The start of the expected command, up to the comma; a test adds the quoted path. The Windows
    // folder is asked for, as it differs between machines.
    static std::wstring Explorer() {
        wchar_t folder[MAX_PATH] = L"";
        GetWindowsDirectoryW(folder, MAX_PATH);
        return L"\"" + std::wstring(folder) + L"\\explorer.exe\" /select,";
    }

    static HWND window_;
};
HWND ResultsWindowTest::window_ = nullptr;

// The checks by row number rely on the run's own order, so this test has to come before any that
// clicks a header.
TEST_F(ResultsWindowTest, ShowsEveryRowWithItsCountsAndCellsUnderItsTitle) {
    EXPECT_NE(Text(window_).find(L"Results"), std::wstring::npos);
    EXPECT_TRUE(IsWindowVisible(window_));
    // The 100,000 files and the one note.
    EXPECT_EQ(Count(), kRows + 1);
    EXPECT_EQ(CategoryText(results::ResultCategory::Bad), L"Bad (25000)");
    EXPECT_EQ(CategoryText(results::ResultCategory::Missing), L"Missing (25000)");
    EXPECT_EQ(CategoryText(results::ResultCategory::Extra), L"Extra (25000)");
    EXPECT_EQ(CategoryText(results::ResultCategory::Unreadable), L"Unreadable (25000)");
    EXPECT_EQ(CategoryText(results::ResultCategory::Moved), L"Moved (0)");
    EXPECT_EQ(CategoryText(results::ResultCategory::Notes), L"Notes (1)");
    // The rows in the order the run found them, until a header is clicked.
    EXPECT_EQ(Cell(0, results::ResultColumn::Kind), L"Missing file");
    EXPECT_EQ(Cell(0, results::ResultColumn::Path), L"dir0\\file-0.txt");
    EXPECT_EQ(Cell(0, results::ResultColumn::BaseSize), L"0");
    EXPECT_EQ(Cell(0, results::ResultColumn::VerifySize), L"");
    EXPECT_EQ(Cell(2, results::ResultColumn::Why), L"first difference at byte 7");
    EXPECT_EQ(Cell(kRows - 1, results::ResultColumn::Kind), L"Unreadable");
    EXPECT_EQ(Cell(kRows - 1, results::ResultColumn::Path), L"dir99\\file-99999.txt");
    EXPECT_EQ(Cell(kRows - 1, results::ResultColumn::Why), L"Access is denied.");
    EXPECT_EQ(Cell(kRows, results::ResultColumn::Why), L"a note of the run");
    // Letters typed in the list go to the next row of that kind.
    LVFINDINFOW find{};
    // A match on the start of the text, in any case: "unr" finds "Unreadable".
    find.flags = LVFI_STRING | LVFI_PARTIAL;
    find.psz = L"unr";
    // A start of -1 searches from the first row; the first unreadable one is row 3.
    EXPECT_EQ(SendMessageW(List(), LVM_FINDITEMW, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(&find)),
              3);
    find.psz = L"Bad";
    // The search begins after the row it is given. Bad files are rows 2, 6, 10 and so on, so from
    // row 3 the next is 6.
    EXPECT_EQ(SendMessageW(List(), LVM_FINDITEMW, 3, reinterpret_cast<LPARAM>(&find)), 6);
    find.psz = L"Moved";
    EXPECT_EQ(SendMessageW(List(), LVM_FINDITEMW, 0, reinterpret_cast<LPARAM>(&find)), -1);
    // It scrolls to the last row and shows it.
    EXPECT_GT(ListView_GetCountPerPage(List()), 5);
    ListView_EnsureVisible(List(), kRows, FALSE);
    Pump();
    // The top row, not the last, is what can be read here, so the check leaves room for a page of
    // up to about 100 rows.
    EXPECT_GT(ListView_GetTopIndex(List()), kRows - 100);
    ListView_EnsureVisible(List(), 0, FALSE);
}

TEST_F(ResultsWindowTest, CategoryButtonsAndTheTextFilterChooseTheRows) {
    const int missing = kResultsCategoryButton + static_cast<int>(results::ResultCategory::Missing);
    Click(missing);
    // The buttons start checked, with every category shown, so one click turns Missing off.
    EXPECT_EQ(Button_GetCheck(Control(missing)), BST_UNCHECKED);
    EXPECT_EQ(Count(), kRows + 1 - 25000);
    // Row 0 was a missing file and is now hidden, which moves the extra file of row 1 to the top.
    EXPECT_EQ(Cell(0, results::ResultColumn::Kind), L"Extra file");
    // The counts stay those of the run.
    EXPECT_EQ(CategoryText(results::ResultCategory::Missing), L"Missing (25000)");

    // In any case, on the path; with Missing off, 750 of the folder's 1,000 rows.
    SetWindowTextW(Control(kResultsFilterField), L"DIR42\\");
    Pump();
    EXPECT_EQ(Count(), 750);
    // File 42,000 is a missing one (42,000 % 4 is 0) and hidden, so the folder's list starts at
    // 42,001.
    EXPECT_EQ(Cell(0, results::ResultColumn::Path), L"dir42\\file-42001.txt");
    // The second click turns Missing on again; together with the emptied filter below, this gives
    // the later tests all the rows back.
    Click(missing);
    EXPECT_EQ(Count(), 1000);
    SetWindowTextW(Control(kResultsFilterField), L"");
    Pump();
    EXPECT_EQ(Count(), kRows + 1);
}

TEST_F(ResultsWindowTest, AHeaderClickSortsByItsColumnAndASecondTheOtherWay) {
    ClickHeader(results::ResultColumn::BaseSize);
    EXPECT_EQ(Count(), kRows + 1);
    // Rows without a Base size (the extra files, the note) first, then by size.
    EXPECT_EQ(Cell(0, results::ResultColumn::BaseSize), L"");
    // The 25,000 extra files and the note fill rows 0 to 25,000, so size 0 is at 25,001. Size 1
    // would belong to an extra file, which has no Base size, so 2 follows.
    EXPECT_EQ(Cell(25001, results::ResultColumn::BaseSize), L"0");
    EXPECT_EQ(Cell(25002, results::ResultColumn::BaseSize), L"2");
    ClickHeader(results::ResultColumn::BaseSize);
    // File 99,999 is unreadable but still has a Base size, the largest of the run.
    EXPECT_EQ(Cell(0, results::ResultColumn::BaseSize), L"99999");
    EXPECT_EQ(Cell(1, results::ResultColumn::BaseSize), L"99998");
    EXPECT_EQ(Cell(0, results::ResultColumn::Kind), L"Unreadable");
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(ListView_GetHeader(List()), HDM_GETITEMW,
                 static_cast<int>(results::ResultColumn::BaseSize),
                 reinterpret_cast<LPARAM>(&item));
    // The sorted column's header carries the arrow for descending; the check on Path below makes
    // sure that no arrow shows on a column that is not sorted.
    EXPECT_NE(item.fmt & HDF_SORTDOWN, 0);
    SendMessageW(ListView_GetHeader(List()), HDM_GETITEMW,
                 static_cast<int>(results::ResultColumn::Path), reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(item.fmt & (HDF_SORTDOWN | HDF_SORTUP), 0);

    // A click on another column starts upwards again, though the last order was downwards.
    ClickHeader(results::ResultColumn::Path);
    EXPECT_EQ(Cell(0, results::ResultColumn::Path), L"");  // the note names no path
    EXPECT_EQ(Cell(1, results::ResultColumn::Path), L"dir0\\file-0.txt");
    EXPECT_EQ(Cell(2, results::ResultColumn::Path), L"dir0\\file-1.txt");
    // Names are ordered as text, not by their number: file-10 follows file-1 and comes before
    // file-2.
    EXPECT_EQ(Cell(3, results::ResultColumn::Path), L"dir0\\file-10.txt");
}

TEST_F(ResultsWindowTest, OpenFolderAsksExplorerToSelectTheItemInTheTreeThatHoldsIt) {
    ClickHeader(results::ResultColumn::Path);  // ascending, or descending after the last test
    // In ascending order the note is row 0 and file-0 is row 1. Anything else there means that the
    // click reversed an order already by path, and a second click turns it back. This way the test
    // works whatever ran before it.
    if (Cell(1, results::ResultColumn::Path) != L"dir0\\file-0.txt") {
        ClickHeader(results::ResultColumn::Path);
    }
    Choose(1);  // missing: in Base
    // The command joins the root of the tree that holds the file, here Base, to the row's relative
    // path and quotes the whole.
    EXPECT_EQ(OpenFolderCommand(window_), Explorer() + LR"("C:\Base, copy 1\dir0\file-0.txt")");
    Choose(2);  // extra: in Verify, whose path holds quotes, which Explorer must never be given
    EXPECT_EQ(Cell(2, results::ResultColumn::Kind), L"Extra file");
    EXPECT_EQ(OpenFolderCommand(window_), L"");
    Choose(0);  // the note names nothing
    EXPECT_EQ(OpenFolderCommand(window_), L"");
    ListView_SetItemState(List(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(OpenFolderCommand(window_), L"");
}

// What the keyboard sends through the message loop: a key, or Alt and a letter.
void Key(HWND to, UINT message, WPARAM key) {
    // Bit 29 of lParam says that Alt is held down, as Windows sets it for a real Alt+letter. The
    // message goes straight to the window's filter without passing through the queue.
    MSG sent{to, message, key, message == WM_SYSCHAR ? (1u << 29) : 0u, 0, {}};
    if (!ResultsWindowMessage(&sent)) {
        TranslateMessage(&sent);
        DispatchMessageW(&sent);
    }
}

// Gives an empty string when the clipboard cannot be opened or holds no Unicode text. The text is
// copied out before the unlock, since the data belongs to the clipboard and is neither kept nor
// freed here.
std::wstring Clipboard() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

TEST_F(ResultsWindowTest, TabReachesEveryControlAndAltLettersCopyThePaths) {
    // No row chosen: Compare is off, and Tab passes it.
    ListView_SetItemState(List(), -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    SetFocus(Control(kResultsCategoryButton));
    std::vector<int> order;
    // Fifteen steps make one full round: fourteen other controls, then back to the button where
    // the focus started.
    for (int i = 0; i < 15; ++i) {
        Key(GetFocus(), WM_KEYDOWN, VK_TAB);
        order.push_back(GetDlgCtrlID(GetFocus()));
    }
    const std::vector<int> expected{101,
                                    102,
                                    103,
                                    104,
                                    105,
                                    106,
                                    kResultsFilterField,
                                    kResultsList,
                                    kResultsOpenButton,
                                    kResultsCopyButton,
                                    kResultsCopyBothButton,
                                    kResultsExportButton,
                                    kResultsExportAllButton,
                                    kResultsCloseButton,
                                    kResultsCategoryButton};
    EXPECT_EQ(order, expected);

    Key(GetFocus(), WM_SYSCHAR, 'f');  // Alt+F: the filter
    EXPECT_EQ(GetFocus(), Control(kResultsFilterField));

    ClickHeader(results::ResultColumn::Path);
    if (Cell(1, results::ResultColumn::Path) != L"dir0\\file-0.txt") {
        ClickHeader(results::ResultColumn::Path);
    }
    SetFocus(List());
    Choose(1);  // missing: only in Base
    Key(List(), WM_SYSCHAR, 'c');
    EXPECT_EQ(Clipboard(), LR"(C:\Base, copy 1\dir0\file-0.txt)");
    // Row 3 is file-10, and 10 % 4 is 2: a file that differs, so both trees have it.
    Choose(3);  // bad: in both trees
    ASSERT_EQ(Cell(3, results::ResultColumn::Kind), L"Bad file");
    Key(List(), WM_SYSCHAR, 'b');
    // The Base path comes first, then a tab and the Verify path. The quotes in the Verify root are
    // kept as they are, unlike in the Explorer command, which is refused for them.
    EXPECT_EQ(Clipboard(),
              L"C:\\Base, copy 1\\dir0\\file-10.txt\tD:\\Verify \"x\" "
              L"/select\\dir0\\file-10.txt");
}

// Read in binary, so that the byte order mark and the line ends are seen as they were written. A
// file that cannot be opened gives an empty string.
std::string Contents(const std::wstring& file) {
    std::ifstream in(std::filesystem::path(file), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts line ends, so a last line without one would be missed; the totals below hold because each
// record ends its line.
std::size_t Lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(ResultsWindowTest, ExportWritesTheRowsShownOrEveryRowToAFileOfAnyName) {
    wchar_t temporary[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temporary);
    const std::wstring folder = std::wstring(temporary) + L"qorin results \u00dcn\u00ef\u6f22";
    CreateDirectoryW(folder.c_str(), nullptr);
    // The ending of the name chooses the format, in capitals or not. The folder's letters from
    // outside ASCII and the comma in a file's name check that names of any kind are passed on
    // whole.
    const std::wstring csv = folder + L"\\shown, 1.csv", every = folder + L"\\every.CSV",
                       html = folder + L"\\report.HTML", lines = folder + L"\\rows.jsonl";

    // The backslash matters: "dir7" alone would also match dir70 to dir79 and show 11,000 rows.
    SetWindowTextW(Control(kResultsFilterField), L"dir7\\");
    Pump();
    ASSERT_EQ(Count(), 1000);
    // The last argument chooses between the rows now shown (false) and every row of the store
    // (true).
    ASSERT_TRUE(ExportResults(window_, csv, false));
    const std::string shown = Contents(csv);
    EXPECT_EQ(shown.rfind("\xEF\xBB\xBFKind,Path,", 0), 0u) << shown.substr(0, 40);
    EXPECT_EQ(Lines(shown), 1001u);  // the titles and the rows shown
    EXPECT_NE(shown.find("dir7\\file-7001.txt"), std::string::npos);
    EXPECT_EQ(shown.find("dir8\\"), std::string::npos);

    ASSERT_TRUE(ExportResults(window_, every, true));
    // Every row, whatever is shown, in the order the run found them.
    const std::string all = Contents(every);
    // Compared with the store's own size, not with kRows, so it holds however many rows have been
    // added; the 1 is the line of titles.
    EXPECT_EQ(Lines(all), Store().Size() + 1);
    const std::string first = "Missing file,dir0\\file-0.txt,";
    // Starts after the line of titles. The first record is the run's first row, even when the list
    // on screen is sorted or filtered otherwise.
    EXPECT_EQ(all.substr(all.find('\n') + 1, first.size()), first);
    ASSERT_TRUE(ExportResults(window_, html, false));
    const std::string report = Contents(html);
    EXPECT_EQ(report.rfind("<!DOCTYPE html>", 0), 0u) << report.substr(0, 40);
    EXPECT_NE(report.find("dir7\\file-7001.txt"), std::string::npos);
    // The records of qorin-verify --json: the begin, the rows shown, and no end while the run
    // has not ended.
    ASSERT_TRUE(ExportResults(window_, lines, false));
    const std::string records = Contents(lines);
    EXPECT_EQ(Lines(records), 1001u);
    EXPECT_EQ(records.rfind("{", 0), 0u);
    EXPECT_NE(records.find("file-7001.txt"), std::string::npos);
    SetWindowTextW(Control(kResultsFilterField), L"");
    Pump();

    // Export does not create a folder that is not there; it reports failure by its result.
    EXPECT_FALSE(ExportResults(window_, folder + L"\\no such folder\\x.csv", false));
    // The files go first, because RemoveDirectoryW removes only an empty folder.
    for (const std::wstring& file : {csv, every, html, lines}) DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());
}

// What the Compare window showed when it opened, read by a timer inside its modal loop, which
// then closes it.
struct Shown {
    std::wstring title, message, baseName, base, verify;
};
// A timer's callback is given no pointer of the caller's, so what it reads comes back to the test
// through this variable.
Shown shownCompare;

// Runs on the test's own thread, when the modal loop dispatches the timer's message. Until the
// Compare window is the active one it returns with the timer still running and tries again at the
// next tick.
void CALLBACK ReadAndClose(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = GetActiveWindow();
    wchar_t title[256] = L"";
    GetWindowTextW(box, title, 256);
    if (std::wstring(title).rfind(L"Compare", 0) != 0) return;  // not open yet
    KillTimer(nullptr, timer);
    const auto text = [box](int id) {
        std::wstring read(4096, L'\0');
        // GetDlgItemTextW returns the length without the closing null, so this cuts the buffer
        // down to the text that was read.
        read.resize(static_cast<std::size_t>(GetDlgItemTextW(box, id, read.data(), 4096)));
        return read;
    };
    shownCompare = {title, text(kDifferenceMessage), text(kDifferenceBaseName),
                    text(kDifferenceBaseBytes), text(kDifferenceVerifyBytes)};
    // Cancel ends the modal loop. Without it ShowDifferenceWindow would not return and the test
    // would hang.
    SendMessageW(box, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(ResultsWindowTest, CompareIsOnForABadFileAndShowsTheBytesAroundTheDifference) {
    ClickHeader(results::ResultColumn::Path);
    if (Cell(1, results::ResultColumn::Path) != L"dir0\\file-0.txt") {
        ClickHeader(results::ResultColumn::Path);
    }
    const HWND compare = Control(kResultsCompareButton);
    Choose(1);  // missing
    EXPECT_FALSE(IsWindowEnabled(compare));
    Choose(3);  // bad
    EXPECT_TRUE(IsWindowEnabled(compare));
    Choose(2);  // extra
    EXPECT_FALSE(IsWindowEnabled(compare));

    // Two files of 100 bytes that differ at byte 70.
    wchar_t temporary[MAX_PATH] = L"";
    GetTempPathW(MAX_PATH, temporary);
    const std::wstring base = std::wstring(temporary) + L"qorin-compare-base.bin",
                       copy = std::wstring(temporary) + L"qorin-compare-copy.bin";
    std::string bytes(100, 'a');
    {
        // Each stream is a temporary that closes at the end of its statement, so both files are
        // complete on disk before the window reads them.
        std::ofstream(std::filesystem::path(base), std::ios::binary) << bytes;
        bytes[70] = 'B';
        std::ofstream(std::filesystem::path(copy), std::ios::binary) << bytes;
    }
    const std::string basePath = Narrow(base.c_str()), copyPath = Narrow(copy.c_str());
    shownCompare = {};
    // The timer has to be set before the call below, which returns only when the Compare window
    // has closed. With no window given, SetTimer makes up the id that the callback and KillTimer
    // use.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, ReadAndClose);
    ShowDifferenceWindow(window_, GetModuleHandleW(nullptr),
                         {.basePath = basePath,
                          .verifyPath = copyPath,
                          .baseSize = 100,
                          .verifySize = 100,
                          .firstDifference = 70});
    // Does nothing more if the callback has stopped the timer already; it matters when the Compare
    // window never opened, where shownCompare stays empty and the checks fail.
    KillTimer(nullptr, timer);
    EXPECT_EQ(shownCompare.title, L"Compare - Qorin - Verify Data");
    EXPECT_NE(shownCompare.message.find(L"70"), std::wstring::npos) << shownCompare.message;
    EXPECT_NE(shownCompare.baseName.find(L"qorin-compare-base.bin"), std::wstring::npos);
    // Bytes 32 to 99 of each, 16 a line, the one that differs marked below it.
    EXPECT_NE(shownCompare.base.find(L"00000040  61 61 61 61 61 61 61 61  61 61 61"),
              std::wstring::npos)
        << shownCompare.base;
    EXPECT_NE(shownCompare.verify.find(L"00000040  61 61 61 61 61 61 42 61"), std::wstring::npos)
        << shownCompare.verify;
    // The mark stands under the differing pair: 8 digits and 2 spaces, then six bytes of 3 columns
    // each, make 28 columns before it.
    EXPECT_NE(shownCompare.verify.find(L"\r\n                            ^^"), std::wstring::npos)
        << shownCompare.verify;
    DeleteFileW(base.c_str());
    DeleteFileW(copy.c_str());
}

// Adds eight rows to the shared store for good, so it stays the last test: the earlier ones count
// on exactly kRows + 1 rows.
TEST_F(ResultsWindowTest, RowsThatComeWhileItIsOpenAreAddedInTheirPlace) {
    ClickHeader(results::ResultColumn::BaseSize);
    // An empty first cell means ascending order; after a descending click the largest size would
    // be there.
    if (Cell(0, results::ResultColumn::BaseSize) != L"")
        ClickHeader(results::ResultColumn::BaseSize);
    Choose(30000);
    // The row is remembered by its path, since its position is about to change. Here it is
    // file-6666: row 30,000 is the 5,000th of those with a Base size.
    const std::wstring chosen = Cell(30000, results::ResultColumn::Path);
    // Two more of each kind. Files 100,001 and 100,005 are extra ones without a Base size, so they
    // sort before the chosen row and move it from 30,000 to 30,002.
    for (int i = kRows; i < kRows + 8; ++i) SendRow(Store(), i);
    RefreshResultsWindow(window_);
    Pump();
    EXPECT_EQ(Count(), kRows + 9);
    EXPECT_EQ(CategoryText(results::ResultCategory::Missing), L"Missing (25002)");
    // File 100,007 is unreadable and has the largest Base size, so it ends the ascending list.
    EXPECT_EQ(Cell(kRows + 8, results::ResultColumn::BaseSize), L"100007");
    // The chosen row is still the one chosen.
    const int focused = ListView_GetNextItem(List(), -1, LVNI_FOCUSED);
    ASSERT_GE(focused, 0);
    EXPECT_EQ(Cell(focused, results::ResultColumn::Path), chosen);
}

}  // namespace
