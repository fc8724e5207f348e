#include "results_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "accessible_names.h"
#include "difference_window.h"
#include "explorer_command.h"
#include "main_dialog_layout.h"
#include "result_actions.h"
#include "result_exports.h"
#include "save_file_dialog.h"
#include "wide_text.h"
#include "window_dpi.h"

namespace rs = results;

namespace {

constexpr wchar_t kWindowClass[] = L"QorinResults";
constexpr UINT_PTR kRefreshTimer = 1;
constexpr UINT kRefreshMilliseconds = 250;
constexpr int kSortEntry = 300;  // + the column's number

std::wstring WindowText(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool PutOnClipboard(HWND owner, const std::wstring& text) {
    if (text.empty() || !OpenClipboard(owner)) return false;
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool put = false;
    if (memory != nullptr) {
        std::memcpy(GlobalLock(memory), text.c_str(), bytes);
        GlobalUnlock(memory);
        put = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        if (!put) GlobalFree(memory);
    }
    CloseClipboard();
    return put;
}

std::wstring ExplorerPath() {
    wchar_t folder[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    return std::wstring(folder) + L"\\explorer.exe";
}

class ResultsWindow {
  public:
    ResultsWindow(HINSTANCE instance, const rs::ResultsStore& store)
        : instance_(instance), store_(store), view_(store) {}

    HWND Create(HWND owner);
    HWND Window() const { return window_; }
    LRESULT Handle(UINT message, WPARAM w, LPARAM l);
    void Refresh();
    std::wstring OpenFolderCommand() const;
    bool WriteRows(const std::wstring& file, bool everyRow) const;

  private:
    void CreateControls();
    void ApplyFont();
    void Place();
    void ApplyFilter();
    void SortBy(int column);
    void ShowSortArrow();
    void ShowIndex(bool reordered, std::uint32_t keepFocused);
    std::vector<rs::ResultRow> ChosenRows() const;
    int FocusedRow() const;
    void CopyPaths(bool both);
    void OpenFolder();
    // The focused row, where Compare can show it; false otherwise.
    bool ComparableRow(rs::ResultRow* row) const;
    void UpdateCompare();
    void Compare();
    void Export(bool everyRow);
    void RowMenu(LPARAM at);
    void Warn(const std::wstring& text);
    LRESULT OnNotify(NMHDR* header);

    HINSTANCE instance_;
    const rs::ResultsStore& store_;
    rs::ResultsView view_;
    HWND window_ = nullptr;
    HWND list_ = nullptr;
    HWND filter_ = nullptr;
    HWND focus_ = nullptr;  // the control that had the focus when the window was left
    std::array<HWND, rs::kResultCategories> categories_{};
    HFONT font_ = nullptr;
    UINT dpi_ = 96;
    int sortColumn_ = -1;  // none chosen: the order the run found the rows in
    bool descending_ = false;
    // The row the list asked for last, and the text of the cell it was given.
    std::size_t cachedRow_ = SIZE_MAX;
    rs::ResultRow cached_;
    std::wstring cell_;
};

ResultsWindow* shown = nullptr;

LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (shown != nullptr && shown->Window() == window) return shown->Handle(message, w, l);
    return DefWindowProcW(window, message, w, l);
}

HWND ResultsWindow::Create(HWND owner) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = instance_;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(128));
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);
    const std::wstring title = L"Results - " + Widen(QORIN_MAIN_DIALOG_CAPTION);
    window_ = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass, title.c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr, instance_, nullptr);
    if (window_ == nullptr) return nullptr;
    dpi_ = DpiOf(window_);
    CreateControls();
    ApplyFont();
    // 150 characters wide and 32 lines high, as the Qt window, in the middle of its owner.
    HDC context = GetDC(window_);
    SelectObject(context, font_);
    TEXTMETRICW metrics{};
    GetTextMetricsW(context, &metrics);
    ReleaseDC(window_, context);
    const int width = metrics.tmAveCharWidth * 150, height = metrics.tmHeight * 32;
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, WS_EX_CONTROLPARENT);
    RECT over{};
    GetWindowRect(owner != nullptr ? owner : GetDesktopWindow(), &over);
    RECT room{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &room, 0);
    const int frameWidth = std::min<int>(frame.right - frame.left, room.right - room.left);
    const int frameHeight = std::min<int>(frame.bottom - frame.top, room.bottom - room.top);
    const int x = std::clamp<int>((over.left + over.right - frameWidth) / 2, room.left,
                                  std::max<int>(room.left, room.right - frameWidth));
    const int y = std::clamp<int>((over.top + over.bottom - frameHeight) / 2, room.top,
                                  std::max<int>(room.top, room.bottom - frameHeight));
    SetWindowPos(window_, nullptr, x, y, frameWidth, frameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    Refresh();
    focus_ = list_;
    return window_;
}

void ResultsWindow::CreateControls() {
    const auto make = [this](const wchar_t* type, const wchar_t* text, DWORD style, int id) {
        return CreateWindowExW(0, type, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, window_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_,
                               nullptr);
    };
    for (int i = 0; i < rs::kResultCategories; ++i) {
        categories_[i] = make(L"BUTTON", L"",
                              WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE | (i == 0 ? WS_GROUP : 0),
                              kResultsCategoryButton + i);
        Button_SetCheck(categories_[i], BST_CHECKED);
    }
    make(WC_STATICW, L"&Filter:", WS_GROUP | SS_LEFT | SS_CENTERIMAGE, kResultsFilterLabel);
    filter_ = make(WC_EDITW, L"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kResultsFilterField);
    SendMessageW(filter_, EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(L"part of a path"));
    list_ =
        make(WC_LISTVIEWW, L"Results",
             WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_OWNERDATA | LVS_SHOWSELALWAYS, kResultsList);
    ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER |
                                                 LVS_EX_LABELTIP | LVS_EX_HEADERDRAGDROP);
    for (int column = 0; column < rs::kResultColumns; ++column) {
        const auto kind = static_cast<rs::ResultColumn>(column);
        const bool size =
            kind == rs::ResultColumn::BaseSize || kind == rs::ResultColumn::VerifySize;
        std::wstring title = Widen(rs::ColumnTitle(kind));
        LVCOLUMNW entry{};
        entry.mask = LVCF_TEXT | LVCF_FMT | LVCF_SUBITEM;
        entry.fmt = size ? LVCFMT_RIGHT : LVCFMT_LEFT;
        entry.pszText = title.data();
        entry.iSubItem = column;
        SendMessageW(list_, LVM_INSERTCOLUMNW, column, reinterpret_cast<LPARAM>(&entry));
    }
    make(L"BUTTON", L"&Open Folder", WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, kResultsOpenButton);
    make(L"BUTTON", L"&Copy Path", WS_TABSTOP, kResultsCopyButton);
    make(L"BUTTON", L"Copy &Both Paths", WS_TABSTOP, kResultsCopyBothButton);
    make(L"BUTTON", L"Co&mpare\u2026", WS_TABSTOP | WS_DISABLED, kResultsCompareButton);
    make(L"BUTTON", L"&Export\u2026", WS_TABSTOP, kResultsExportButton);
    make(L"BUTTON", L"Export &All\u2026", WS_TABSTOP, kResultsExportAllButton);
    make(L"BUTTON", L"Close", WS_TABSTOP, kResultsCloseButton);
    NameControl(list_, L"Results");
    NameControl(filter_, L"Filter on the path");
    NameControl(GetDlgItem(window_, kResultsOpenButton), L"Show the item in Explorer");
    NameControl(GetDlgItem(window_, kResultsExportButton), L"Export the rows shown");
    NameControl(GetDlgItem(window_, kResultsExportAllButton), L"Export every row");
    NameControl(GetDlgItem(window_, kResultsCompareButton), L"Compare the two files");
}

// The font at the window's DPI on every control, and the columns as wide as their usual texts.
void ResultsWindow::ApplyFont() {
    HFONT old = font_;
    font_ = MessageFont(dpi_);
    for (HWND control = GetWindow(window_, GW_CHILD); control != nullptr;
         control = GetWindow(control, GW_HWNDNEXT)) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
    }
    if (old != nullptr) DeleteObject(old);
    HDC context = GetDC(list_);
    SelectObject(context, font_);
    const auto width = [context](const wchar_t* text) {
        SIZE size{};
        GetTextExtentPoint32W(context, text, static_cast<int>(wcslen(text)), &size);
        TEXTMETRICW metrics{};
        GetTextMetricsW(context, &metrics);
        return static_cast<int>(size.cx) + metrics.tmAveCharWidth * 3;
    };
    const int widths[rs::kResultColumns] = {
        width(L"Missing folder"), width(L"MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM"),
        width(L"Verify entry"),   width(L"9999999999"),
        width(L"9999999999"),     width(L"first difference at byte 9999999999")};
    ReleaseDC(list_, context);
    for (int column = 0; column < rs::kResultColumns; ++column) {
        ListView_SetColumnWidth(list_, column, widths[column]);
    }
    Place();
}

// The buttons above and below the list, the list taking the rest, in units of the font.
void ResultsWindow::Place() {
    RECT client{};
    GetClientRect(window_, &client);
    HDC context = GetDC(window_);
    SelectObject(context, font_);
    TEXTMETRICW metrics{};
    GetTextMetricsW(context, &metrics);
    const auto textWidth = [context](HWND control) {
        const std::wstring text = WindowText(control);
        SIZE size{};
        GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    };
    const int unit = metrics.tmAveCharWidth, line = metrics.tmHeight;
    const int margin = line * 2 / 3, gap = unit, buttonHeight = line * 7 / 4;
    const int buttonPadding = unit * 4, minimumButton = unit * 12;
    HDWP moves = BeginDeferWindowPos(16);
    const auto put = [&moves](HWND control, int x, int y, int width, int height) {
        moves = DeferWindowPos(moves, control, nullptr, x, y, std::max(width, 0),
                               std::max(height, 0), SWP_NOZORDER | SWP_NOACTIVATE);
    };
    int x = margin, y = margin;
    for (HWND button : categories_) {
        const int width = std::max(textWidth(button) + buttonPadding, unit * 10);
        put(button, x, y, width, buttonHeight);
        x += width + gap;
    }
    y += buttonHeight + gap;
    HWND label = GetDlgItem(window_, kResultsFilterLabel);
    const int labelWidth = textWidth(label) + unit;
    put(label, margin, y, labelWidth, buttonHeight);
    put(filter_, margin + labelWidth, y + (buttonHeight - (line + line / 2)) / 2,
        client.right - 2 * margin - labelWidth, line + line / 2);
    y += buttonHeight + gap;
    const int bottom = client.bottom - margin - buttonHeight;
    put(list_, margin, y, client.right - 2 * margin, bottom - gap - y);
    x = margin;
    for (int id : {kResultsOpenButton, kResultsCopyButton, kResultsCopyBothButton,
                   kResultsCompareButton, kResultsExportButton, kResultsExportAllButton}) {
        HWND button = GetDlgItem(window_, id);
        const int width = std::max(textWidth(button) + buttonPadding, minimumButton);
        put(button, x, bottom, width, buttonHeight);
        x += width + gap;
    }
    HWND close = GetDlgItem(window_, kResultsCloseButton);
    const int closeWidth = std::max(textWidth(close) + buttonPadding, minimumButton);
    put(close, client.right - margin - closeWidth, bottom, closeWidth, buttonHeight);
    ReleaseDC(window_, context);
    EndDeferWindowPos(moves);
    // Why, the last column, takes the rest of the list's width.
    ListView_SetColumnWidth(list_, rs::kResultColumns - 1, LVSCW_AUTOSIZE_USEHEADER);
}

void ResultsWindow::Refresh() {
    const auto counts = store_.Counts();
    for (int i = 0; i < rs::kResultCategories; ++i) {
        const std::wstring text = Widen(rs::CategoryName(static_cast<rs::ResultCategory>(i))) +
                                  L" (" + std::to_wstring(counts[i]) + L")";
        if (WindowText(categories_[i]) != text) {
            SetWindowTextW(categories_[i], text.c_str());
            Place();
        }
    }
    const int focused = FocusedRow();
    const std::uint32_t keep = focused >= 0 ? view_.StoreIndex(focused) : UINT32_MAX;
    const std::uint64_t generation = store_.Generation();
    const rs::ResultsView::Change change = view_.Refresh();
    if (change == rs::ResultsView::Change::None) return;
    const bool sameRun = store_.Generation() == generation;
    ShowIndex(change == rs::ResultsView::Change::Reordered, sameRun ? keep : UINT32_MAX);
}

// The list shows the view's index anew. Rows added at the end keep the list as it is; a new
// order keeps the focused row (by what it shows), and chooses it alone.
void ResultsWindow::ShowIndex(bool reordered, std::uint32_t keepFocused) {
    cachedRow_ = SIZE_MAX;
    const int count = static_cast<int>(view_.Size());
    if (!reordered) {
        ListView_SetItemCountEx(list_, count, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
        UpdateCompare();
        return;
    }
    ListView_SetItemState(list_, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_SetItemCountEx(list_, count, LVSICF_NOSCROLL);
    int row = -1;
    for (std::size_t i = 0; keepFocused != UINT32_MAX && i < view_.Size(); ++i) {
        if (view_.StoreIndex(i) == keepFocused) {
            row = static_cast<int>(i);
            break;
        }
    }
    if (row >= 0) {
        ListView_SetItemState(list_, row, LVIS_SELECTED | LVIS_FOCUSED,
                              LVIS_SELECTED | LVIS_FOCUSED);
        ListView_EnsureVisible(list_, row, FALSE);
    }
    InvalidateRect(list_, nullptr, TRUE);
    UpdateCompare();
}

void ResultsWindow::ApplyFilter() {
    rs::ResultFilter filter;
    filter.categories = 0;
    for (int i = 0; i < rs::kResultCategories; ++i) {
        if (Button_GetCheck(categories_[i]) == BST_CHECKED) filter.categories |= 1u << i;
    }
    filter.text = Narrow(WindowText(filter_).c_str());
    const int focused = FocusedRow();
    const std::uint32_t keep = focused >= 0 ? view_.StoreIndex(focused) : UINT32_MAX;
    view_.SetFilter(std::move(filter));
    ShowIndex(true, keep);
}

// A click on a column's header: sorted by it, the other way round on a second click.
void ResultsWindow::SortBy(int column) {
    if (column < 0 || column >= rs::kResultColumns) return;
    descending_ = column == sortColumn_ && !descending_;
    sortColumn_ = column;
    const int focused = FocusedRow();
    const std::uint32_t keep = focused >= 0 ? view_.StoreIndex(focused) : UINT32_MAX;
    view_.SortBy(static_cast<rs::ResultColumn>(column), descending_);
    ShowSortArrow();
    ShowIndex(true, keep);
}

void ResultsWindow::ShowSortArrow() {
    HWND header = ListView_GetHeader(list_);
    for (int column = 0; column < rs::kResultColumns; ++column) {
        HDITEMW item{};
        item.mask = HDI_FORMAT;
        SendMessageW(header, HDM_GETITEMW, column, reinterpret_cast<LPARAM>(&item));
        item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
        if (column == sortColumn_) item.fmt |= descending_ ? HDF_SORTDOWN : HDF_SORTUP;
        SendMessageW(header, HDM_SETITEMW, column, reinterpret_cast<LPARAM>(&item));
    }
}

int ResultsWindow::FocusedRow() const {
    const int row = ListView_GetNextItem(list_, -1, LVNI_FOCUSED);
    return row >= 0 && static_cast<std::size_t>(row) < view_.Size() ? row : -1;
}

// The chosen rows in the list's order, or the focused one where none is chosen.
std::vector<rs::ResultRow> ResultsWindow::ChosenRows() const {
    std::vector<rs::ResultRow> rows;
    for (int row = ListView_GetNextItem(list_, -1, LVNI_SELECTED);
         row >= 0 && static_cast<std::size_t>(row) < view_.Size();
         row = ListView_GetNextItem(list_, row, LVNI_SELECTED)) {
        rows.push_back(view_.Row(static_cast<std::size_t>(row)));
    }
    const int focused = FocusedRow();
    if (rows.empty() && focused >= 0) rows.push_back(view_.Row(static_cast<std::size_t>(focused)));
    return rows;
}

bool ResultsWindow::ComparableRow(rs::ResultRow* row) const {
    const int focused = FocusedRow();
    if (focused < 0) return false;
    *row = view_.Row(static_cast<std::size_t>(focused));
    return rs::CanCompare(*row);
}

void ResultsWindow::UpdateCompare() {
    rs::ResultRow row;
    EnableWindow(GetDlgItem(window_, kResultsCompareButton), ComparableRow(&row));
}

void ResultsWindow::Compare() {
    rs::ResultRow row;
    if (!ComparableRow(&row)) return;
    ShowDifferenceWindow(window_, instance_,
                         {.basePath = row.basePath,
                          .verifyPath = row.verifyPath,
                          .baseSize = row.baseSize,
                          .verifySize = row.verifySize,
                          .firstDifference = row.firstDifference});
}

void ResultsWindow::CopyPaths(bool both) {
    PutOnClipboard(window_, Widen(rs::PathsText(ChosenRows(), both, "\r\n").c_str()));
}

std::wstring ResultsWindow::OpenFolderCommand() const {
    const int focused = FocusedRow();
    int row = focused >= 0 && ListView_GetItemState(list_, focused, LVIS_SELECTED) != 0
                  ? focused
                  : ListView_GetNextItem(list_, -1, LVNI_SELECTED);
    if (row < 0) row = focused;
    if (row < 0) return {};
    return ExplorerSelectCommand(ExplorerPath(),
                                 rs::ItemPath(view_.Row(static_cast<std::size_t>(row))));
}

// Explorer, started as its own program with the command line built above: nothing of the
// path is read by a shell.
void ResultsWindow::OpenFolder() {
    const std::vector<rs::ResultRow> rows = ChosenRows();
    if (rows.empty()) return;
    std::wstring command = OpenFolderCommand();
    if (command.empty()) {
        const std::string& path = rs::ItemPath(rows.front());
        Warn(path.empty() ? L"This row names no file or folder to show."
                          : L"Explorer cannot be asked to show this path:\n" + Widen(path.c_str()));
        return;
    }
    const std::wstring explorer = ExplorerPath();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(explorer.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process)) {
        Warn(L"Explorer could not be started.");
        return;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// Asks where, then writes the rows there.
void ResultsWindow::Export(bool everyRow) {
    std::string destination;
    if (!AskSaveFile(window_, everyRow ? "Export All Rows" : "Export the Rows Shown", "results.csv",
                     &destination,
                     L"CSV for a spreadsheet (*.csv)\0*.csv\0HTML report (*.html)\0*.html\0"
                     L"JSON Lines (*.jsonl)\0*.jsonl\0",
                     L"csv")) {
        return;
    }
    const std::wstring file = Widen(destination.c_str());
    if (!WriteRows(file, everyRow)) Warn(L"The rows could not be written to " + file + L".");
}

// The rows shown, or every row of the run in the order it found them, in the form the file's
// name asks for: an HTML report, JSON Lines or CSV.
bool ResultsWindow::WriteRows(const std::wstring& file, bool everyRow) const {
    rs::ResultsView all(store_);
    if (everyRow) all.Rebuild();
    const rs::ResultsView& rows = everyRow ? all : view_;
    std::ofstream out(std::filesystem::path(file), std::ios::binary | std::ios::trunc);
    return out && rs::WriteExport(out, rs::ExportFormatOf(Narrow(file.c_str())), store_, rows);
}

void ResultsWindow::RowMenu(LPARAM at) {
    POINT place{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
    if (at == -1) {  // Shift+F10 or the menu key: at the focused row
        RECT row{};
        const int focused = FocusedRow();
        if (focused < 0 || !ListView_GetItemRect(list_, focused, &row, LVIR_LABEL)) {
            GetClientRect(list_, &row);
        }
        place = {row.left, row.bottom};
        ClientToScreen(list_, &place);
    }
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, kResultsOpenButton, L"&Open Folder\tEnter");
    AppendMenuW(menu, MF_STRING, kResultsCopyButton, L"&Copy Path\tCtrl+C");
    AppendMenuW(menu, MF_STRING, kResultsCopyBothButton, L"Copy &Both Paths");
    rs::ResultRow row;
    AppendMenuW(menu, ComparableRow(&row) ? MF_STRING : MF_STRING | MF_GRAYED,
                kResultsCompareButton, L"Co&mpare\u2026");
    // The order a header click chooses, for the keyboard: the column chosen again turns it.
    HMENU sort = CreatePopupMenu();
    for (int column = 0; column < rs::kResultColumns; ++column) {
        const std::wstring title = Widen(rs::ColumnTitle(static_cast<rs::ResultColumn>(column)));
        AppendMenuW(sort, MF_STRING | (column == sortColumn_ ? MF_CHECKED : MF_UNCHECKED),
                    kSortEntry + column, title.c_str());
    }
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sort), L"&Sort By");
    const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, place.x, place.y, 0,
                                      window_, nullptr);
    DestroyMenu(menu);  // and the submenu with it
    if (chosen >= kSortEntry && chosen < kSortEntry + rs::kResultColumns) {
        SortBy(chosen - kSortEntry);
    } else if (chosen != 0) {
        SendMessageW(window_, WM_COMMAND, MAKEWPARAM(chosen, BN_CLICKED), 0);
    }
}

void ResultsWindow::Warn(const std::wstring& text) {
    MessageBoxW(window_, text.c_str(), WindowText(window_).c_str(), MB_OK | MB_ICONWARNING);
}

LRESULT ResultsWindow::OnNotify(NMHDR* header) {
    if (header->hwndFrom != list_) return 0;
    switch (header->code) {
        case LVN_GETDISPINFOW: {
            auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
            const auto row = static_cast<std::size_t>(info->item.iItem);
            if ((info->item.mask & LVIF_TEXT) == 0 || row >= view_.Size()) return 0;
            if (row != cachedRow_) {
                cached_ = view_.Row(row);
                cachedRow_ = row;
            }
            cell_ =
                Widen(rs::ColumnText(cached_, static_cast<rs::ResultColumn>(info->item.iSubItem))
                          .c_str());
            info->item.pszText = cell_.data();
            return 0;
        }
        case LVN_ODFINDITEMW: {  // typed letters: the next row whose kind starts with them
            const auto* find = reinterpret_cast<NMLVFINDITEMW*>(header);
            if ((find->lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) == 0 ||
                find->lvfi.psz == nullptr || view_.Size() == 0) {
                return -1;
            }
            const std::string typed = Narrow(find->lvfi.psz);
            const std::size_t start = static_cast<std::size_t>(std::max(find->iStart, 0));
            for (std::size_t i = 0; i < view_.Size(); ++i) {
                const std::size_t row = (start + i) % view_.Size();
                const char* kind = view_.Row(row).kind;
                if (_strnicmp(kind, typed.c_str(), typed.size()) == 0) {
                    return static_cast<LRESULT>(row);
                }
            }
            return -1;
        }
        case LVN_COLUMNCLICK:
            SortBy(reinterpret_cast<NMLISTVIEW*>(header)->iSubItem);
            return 0;
        case LVN_ITEMCHANGED:  // another row focused
            UpdateCompare();
            return 0;
        case LVN_ITEMACTIVATE:  // a double click
            OpenFolder();
            return 0;
        case LVN_KEYDOWN: {
            const WORD key = reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey;
            const bool control = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
            if (control && key == 'C') CopyPaths(false);
            if (control && key == 'A')
                ListView_SetItemState(list_, -1, LVIS_SELECTED, LVIS_SELECTED);
            return 0;
        }
        default:
            return 0;
    }
}

LRESULT ResultsWindow::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
        case WM_COMMAND: {
            const int id = LOWORD(w);
            const unsigned code = HIWORD(w);
            if (id >= kResultsCategoryButton &&
                id < kResultsCategoryButton + rs::kResultCategories) {
                if (code == BN_CLICKED) ApplyFilter();
                return 0;
            }
            if (id == kResultsFilterField && code == EN_CHANGE) {
                ApplyFilter();
                return 0;
            }
            switch (id) {
                case IDOK:  // Enter: in the filter it goes to the list, elsewhere it opens
                    if (GetFocus() == filter_) {
                        SetFocus(list_);
                    } else {
                        OpenFolder();
                    }
                    return 0;
                case kResultsOpenButton:
                    OpenFolder();
                    return 0;
                case kResultsCopyButton:
                    CopyPaths(false);
                    return 0;
                case kResultsCopyBothButton:
                    CopyPaths(true);
                    return 0;
                case kResultsCompareButton:
                    Compare();
                    return 0;
                case kResultsExportButton:
                case kResultsExportAllButton:
                    Export(id == kResultsExportAllButton);
                    return 0;
                case kResultsCloseButton:
                    ShowWindow(window_, SW_HIDE);
                    return 0;
                default:
                    return 0;
            }
        }
        case WM_NOTIFY:
            return OnNotify(reinterpret_cast<NMHDR*>(l));
        case WM_CONTEXTMENU:
            if (reinterpret_cast<HWND>(w) == list_) {
                RowMenu(l);
                return 0;
            }
            break;
        case WM_TIMER:
            if (w == kRefreshTimer) Refresh();
            return 0;
        case WM_SHOWWINDOW:
            if (w) {
                Refresh();
                SetTimer(window_, kRefreshTimer, kRefreshMilliseconds, nullptr);
            } else {
                KillTimer(window_, kRefreshTimer);
            }
            break;
        case WM_SIZE:
            if (w != SIZE_MINIMIZED) Place();
            return 0;
        case WM_GETMINMAXINFO: {
            auto* limits = reinterpret_cast<MINMAXINFO*>(l);
            const int scale = static_cast<int>(dpi_);
            limits->ptMinTrackSize = {MulDiv(760, scale, 96), MulDiv(300, scale, 96)};
            return 0;
        }
        case WM_DPICHANGED: {  // moved to a monitor of another scale
            const UINT old = dpi_;
            dpi_ = HIWORD(w);
            std::array<int, rs::kResultColumns> widths{};
            for (int column = 0; column < rs::kResultColumns; ++column) {
                widths[column] = ListView_GetColumnWidth(list_, column);
            }
            const auto* suggested = reinterpret_cast<const RECT*>(l);
            SetWindowPos(window_, nullptr, suggested->left, suggested->top,
                         suggested->right - suggested->left, suggested->bottom - suggested->top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            ApplyFont();
            for (int column = 0; column < rs::kResultColumns; ++column) {
                ListView_SetColumnWidth(
                    list_, column,
                    MulDiv(widths[column], static_cast<int>(dpi_), static_cast<int>(old)));
            }
            return 0;
        }
        case WM_SETTINGCHANGE:  // the desktop's font or text size changed
            if (w == SPI_SETNONCLIENTMETRICS) ApplyFont();
            break;
        case WM_SYSCOLORCHANGE:  // a contrast or colour scheme chosen: the list follows it
            SendMessageW(list_, WM_SYSCOLORCHANGE, 0, 0);
            break;
        case WM_CTLCOLORSTATIC:  // the label on the window's own colours
            SetTextColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_BTNTEXT));
            SetBkColor(reinterpret_cast<HDC>(w), GetSysColor(COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
        case WM_ACTIVATE:  // the focus comes back where it was when the window was left
            if (LOWORD(w) == WA_INACTIVE) {
                HWND focus = GetFocus();
                if (focus != nullptr && IsChild(window_, focus)) focus_ = focus;
            } else {
                SetFocus(focus_ != nullptr ? focus_ : list_);
            }
            return 0;
        case WM_NEXTDLGCTL:  // as a dialog takes it: Alt and a label's letter, say
            if (LOWORD(l) != 0) {
                SetFocus(reinterpret_cast<HWND>(w));
            } else {
                HWND next = GetNextDlgTabItem(window_, GetFocus(), w != 0);
                if (next != nullptr) SetFocus(next);
            }
            return 0;
        case WM_CLOSE:
            ShowWindow(window_, SW_HIDE);
            return 0;
        default:
            break;
    }
    return DefWindowProcW(window_, message, w, l);
}

}  // namespace

HWND ShowResultsWindow(HWND owner, HINSTANCE instance, const rs::ResultsStore& store) {
    if (shown == nullptr) {
        static ResultsWindow window(instance, store);
        shown = &window;
        if (window.Create(owner) == nullptr) {
            shown = nullptr;
            return nullptr;
        }
    }
    ShowWindow(shown->Window(), SW_SHOWNORMAL);
    SetForegroundWindow(shown->Window());
    return shown->Window();
}

bool ResultsWindowMessage(MSG* message) {
    if (shown == nullptr || shown->Window() == nullptr) return false;
    HWND window = shown->Window();
    if (message->hwnd != window && !IsChild(window, message->hwnd)) return false;
    return IsDialogMessageW(window, message) != FALSE;
}

std::wstring OpenFolderCommand(HWND window) {
    return shown != nullptr && shown->Window() == window ? shown->OpenFolderCommand()
                                                         : std::wstring();
}

bool ExportResults(HWND window, const std::wstring& file, bool everyRow) {
    return shown != nullptr && shown->Window() == window && shown->WriteRows(file, everyRow);
}

void RefreshResultsWindow(HWND window) {
    if (shown != nullptr && shown->Window() == window) shown->Refresh();
}
