#include "main_dialog.h"

#include <commctrl.h>
#include <objbase.h>
#include <windowsx.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "accessible_names.h"
#include "control_layout.h"
#include "desktop_font.h"
#include "dialog_run.h"
#include "exit_question.h"
#include "help_about.h"
#include "offered_path.h"
#include "path_picker.h"
#include "path_rules.h"
#include "readable_text.h"
#include "registry_settings.h"
#include "report_saving.h"
#include "report_spool.h"
#include "results_window.h"
#include "save_file_dialog.h"
#include "wide_text.h"

namespace {

constexpr int kMainTemplate = 102;
constexpr int kAboutMenuString = 101;
constexpr int kAppIcon = 128;
constexpr int kHelpIcon = 134;
constexpr UINT_PTR kProgressTimer = 1;
// The commands of the keys Ctrl+S and Ctrl+V, and of the report box's menu.
constexpr int kSaveReportKey = 2001;
constexpr int kPasteKey = 2002;
constexpr int kCopyEntry = 2003;
constexpr int kSelectAllEntry = 2004;
constexpr int kHelpKey = 2005;  // F1
constexpr int kCutEntry = 2006;
constexpr int kPasteEntry = 2007;
constexpr int kDeleteEntry = 2008;
// Posted once the dialog shows: the paths of the command line that were not taken are named.
constexpr UINT kShowRefusals = WM_APP + 1;
constexpr UINT_PTR kFieldSubclass = 1;

constexpr COLORREF ColourRef(dialog::Rgb rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }

LRESULT CALLBACK FieldProcedure(HWND field, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR);

class MainDialog final : public dialog::DialogHost {
  public:
    MainDialog(HINSTANCE instance, std::vector<std::string> startPaths)
        : instance_(instance), startPaths_(std::move(startPaths)) {
        for (dialog::FieldColour colour : {dialog::FieldColour::Ok, dialog::FieldColour::Error})
            brushes_[static_cast<int>(colour)] = CreateSolidBrush(ColourRef(dialog::RgbOf(colour)));
    }

    // A path field shows its path from the beginning, as the Qt dialog does.
    void SetControlText(int number, const char* text) override {
        SetDlgItemTextW(window_, number, Widen(text).c_str());
        if (number == dialog::kBasePathField || number == dialog::kVerifyPathField) {
            SendDlgItemMessageW(window_, number, EM_SETSEL, 0, 0);
            SendDlgItemMessageW(window_, number, EM_SCROLLCARET, 0, 0);
        }
    }
    std::string ControlText(int number) override {
        HWND control = GetDlgItem(window_, number);
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()));
        return Narrow(text.c_str());
    }
    // A disabled control cannot keep the focus: it goes to EXIT, so that the keyboard still
    // reaches the dialog during the run and after it.
    void EnableControl(int number, bool enable) override {
        HWND control = GetDlgItem(window_, number);
        if (!enable && control == GetFocus())
            SendMessageW(window_, WM_NEXTDLGCTL,
                         reinterpret_cast<WPARAM>(GetDlgItem(window_, dialog::kExitButton)), TRUE);
        EnableWindow(control, enable);
    }
    void SetProgressPosition(int position) override {
        SendDlgItemMessageW(window_, dialog::kProgressBar, PBM_SETPOS,
                            static_cast<WPARAM>(position), 0);
    }
    void StartProgressTimer() override { SetTimer(window_, kProgressTimer, 200, nullptr); }
    void StopProgressTimer() override { KillTimer(window_, kProgressTimer); }
    // The dialog's default id, and the look of both buttons that may be the default.
    void SetDefaultButton(int number) override {
        SendMessageW(window_, DM_SETDEFID, static_cast<WPARAM>(number), 0);
        for (int button : {dialog::kExitButton, dialog::kStopButton}) {
            SendDlgItemMessageW(window_, button, BM_SETSTYLE,
                                button == number ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
        }
    }
    bool Ask(const char* question, const char* yes, const char* no) override {
        constexpr int kYes = 100, kNo = 101;
        const std::wstring text = Widen(question), yesText = Widen(yes), noText = Widen(no);
        const TASKDIALOG_BUTTON buttons[] = {{kYes, yesText.c_str()}, {kNo, noText.c_str()}};
        wchar_t caption[64];
        GetWindowTextW(window_, caption, 64);
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof config;
        config.hwndParent = window_;
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
        config.pszWindowTitle = caption;
        config.pszMainIcon = TD_WARNING_ICON;
        config.pszContent = text.c_str();
        config.cButtons = 2;
        config.pButtons = buttons;
        config.nDefaultButton = kNo;
        int chosen = 0;
        if (FAILED(TaskDialogIndirect(&config, &chosen, nullptr, nullptr))) return false;
        return chosen == kYes;  // Escape and the close box give IDCANCEL: go on
    }
    // Each field repaints, asking for its colour through WM_CTLCOLOR*.
    void ShowFieldColours() override {
        for (int number : dialog::kColouredFields)
            InvalidateRect(GetDlgItem(window_, number), nullptr, TRUE);
    }
    bool ReadSetting(const char* name, std::string* value) override {
        return ReadRegistrySetting(name, value);
    }
    void WriteSetting(const char* name, const char* value) override {
        WriteRegistrySetting(name, value);
    }
    std::string ReportSpoolPath() override {
        wchar_t folder[32768];
        const DWORD length = GetTempPathW(32768, folder);
        std::string path = length > 0 && length < 32768 ? Narrow(folder) : std::string();
        return path + "qorin-report-" + std::to_string(GetCurrentProcessId()) + ".txt";
    }
    std::string LedgerFolder() override {
        wchar_t data[32768];
        const DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", data, 32768);
        if (length == 0 || length >= 32768) return {};
        const std::wstring folder = std::wstring(data) + L"\\Qorin";
        if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return {};
        return Narrow(folder.c_str());
    }

    INT_PTR Handle(HWND window, UINT message, WPARAM w, LPARAM l) {
        switch (message) {
            case WM_INITDIALOG:
                window_ = window;
                OnInitDialog();
                return TRUE;  // the focus goes to the first tab stop, the Base Path field
            case WM_COMMAND:
                return OnCommand(LOWORD(w), HIWORD(w));
            case WM_SIZE:
                if (w != SIZE_MINIMIZED) layout_.Place();
                return TRUE;
            case WM_GETMINMAXINFO:
                layout_.LimitSize(reinterpret_cast<MINMAXINFO*>(l));
                return TRUE;
            case kShowRefusals:
                for (const std::string& refusal : std::exchange(refusals_, {}))
                    Warn(refusal.c_str());
                return TRUE;
            case WM_TIMER:
                if (w != kProgressTimer) return FALSE;
                dialog::OnProgressTimer(*this);
                return TRUE;
            case WM_SYSCOMMAND:
                if ((w & 0xFFF0) == dialog::kAboutCommand) {
                    ShowAboutBox(window_, instance_);
                    return TRUE;
                }
                if ((w & 0xFFF0) == dialog::kSaveReportCommand) {
                    dialog::SaveReport(*this);
                    return TRUE;
                }
                return FALSE;  // the system's own
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORSTATIC:
                return FieldBrush(reinterpret_cast<HDC>(w), GetDlgCtrlID(reinterpret_cast<HWND>(l)),
                                  message == WM_CTLCOLOREDIT);
            case WM_CLOSE:  // the close box, Alt+F4, Close in the window menu
                if (!dialog::MayEndDialog(*this)) return TRUE;
                dialog::OnClose(*this, StateNow());
                End();
                return TRUE;
            default:
                return FALSE;
        }
    }

    // A drop on a path field, and the menu of the report box (both reach their control first).
    void OnDropFiles(int field, HDROP drop) {
        const std::string path = DroppedPath(drop);
        DragFinish(drop);
        if (!path.empty()) OfferPath(field, path);
    }
    // A path field's menu, whose Paste pastes as Ctrl+V does.
    void OnFieldMenu(HWND field, LPARAM at) {
        const POINT place = MenuPlace(field, at);
        SetFocus(field);
        DWORD start = 0, end = 0;
        SendMessageW(field, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                     reinterpret_cast<LPARAM>(&end));
        const UINT selection = start != end ? MF_STRING : MF_STRING | MF_GRAYED;
        const UINT editable = dialog::InputsEnabled() ? MF_STRING : MF_STRING | MF_GRAYED;
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, selection & editable, kCutEntry, L"Cu&t");
        AppendMenuW(menu, selection, kCopyEntry, L"&Copy");
        AppendMenuW(menu, editable, kPasteEntry, L"&Paste");
        AppendMenuW(menu, selection & editable, kDeleteEntry, L"&Delete");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, kSelectAllEntry, L"Select &All");
        const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, place.x, place.y,
                                          0, window_, nullptr);
        DestroyMenu(menu);
        if (chosen == kCutEntry) SendMessageW(field, WM_CUT, 0, 0);
        if (chosen == kCopyEntry) SendMessageW(field, WM_COPY, 0, 0);
        if (chosen == kPasteEntry) Paste(GetDlgCtrlID(field));
        if (chosen == kDeleteEntry) SendMessageW(field, WM_CLEAR, 0, 0);
        if (chosen == kSelectAllEntry) SendMessageW(field, EM_SETSEL, 0, -1);
    }

    void OnReportMenu(HWND report, LPARAM at) {
        const POINT place = MenuPlace(report, at);
        HMENU menu = CreatePopupMenu();
        AppendMenuW(menu, MF_STRING, kCopyEntry, L"&Copy");
        AppendMenuW(menu, MF_STRING, kSelectAllEntry, L"Select &All");
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(menu, MF_STRING, kSaveReportKey, SaveReportEntry().c_str());
        const int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, place.x, place.y,
                                          0, window_, nullptr);
        DestroyMenu(menu);
        if (chosen == kCopyEntry) SendMessageW(report, WM_COPY, 0, 0);
        if (chosen == kSelectAllEntry) SendMessageW(report, EM_SETSEL, 0, -1);
        if (chosen == kSaveReportKey) dialog::SaveReport(*this);
    }

    // Ends the dialog, and with it the program's message loop.
    void End() {
        DestroyWindow(window_);
        PostQuitMessage(0);
    }

  private:
    // Where a control's menu opens: at the mouse, or for Shift+F10 or the menu key at the
    // control's corner.
    static POINT MenuPlace(HWND control, LPARAM at) {
        POINT place{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
        if (at == -1) {
            place = {0, 0};
            ClientToScreen(control, &place);
        }
        return place;
    }

    static std::wstring SaveReportEntry() {
        return Widen(dialog::kSaveReportMenuText) + L"\tCtrl+S";
    }

    void OnInitDialog() {
        wchar_t entry[64];
        HMENU menu = GetSystemMenu(window_, FALSE);
        if (menu != nullptr && LoadStringW(instance_, kAboutMenuString, entry, 64) > 0) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_STRING, dialog::kSaveReportCommand, SaveReportEntry().c_str());
            AppendMenuW(menu, MF_STRING, dialog::kAboutCommand, entry);
        }
        // The path fields take a typed path, a dropped file or folder and a pasted path (their
        // menu's Paste too); the report box has its own menu.
        for (int number : {dialog::kBasePathField, dialog::kVerifyPathField, dialog::kReportBox}) {
            HWND control = GetDlgItem(window_, number);
            SetWindowSubclass(control, FieldProcedure, kFieldSubclass, 0);
            if (number == dialog::kReportBox) continue;
            DragAcceptFiles(control, TRUE);
            SendMessageW(control, EM_SETREADONLY, FALSE, 0);
        }
        SendMessageW(window_, WM_SETICON, ICON_BIG,
                     reinterpret_cast<LPARAM>(LoadIconW(instance_, MAKEINTRESOURCEW(kAppIcon))));
        SendDlgItemMessageW(window_, dialog::kProgressBar, PBM_SETRANGE, 0, MAKELPARAM(0, 1000));
        SendDlgItemMessageW(window_, dialog::kProgressBar, PBM_SETSTEP, 1, 0);
        // The question mark, the sign of help, beside the Help button's caption.
        SendDlgItemMessageW(window_, dialog::kHelpButton, BM_SETIMAGE, IMAGE_ICON,
                            reinterpret_cast<LPARAM>(LoadImageW(
                                instance_, MAKEINTRESOURCEW(kHelpIcon), IMAGE_ICON, 16, 16, 0)));
        const dialog::DialogState state = dialog::InitDialog(*this);
        CheckDlgButton(window_, dialog::kQuickCheckBox, state.quickCheck ? BST_CHECKED : 0);
        CheckDlgButton(window_, dialog::kReadFromDeviceBox, state.readFromDevice ? BST_CHECKED : 0);
        CheckDlgButton(window_, dialog::kKeepGoingBox, state.keepGoing ? BST_CHECKED : 0);
        CheckDlgButton(window_, dialog::kCompareMetadataBox,
                       state.compareMetadata ? BST_CHECKED : 0);
        CheckDlgButton(window_, dialog::kLedgerBox, state.recordInLedger ? BST_CHECKED : 0);
        refusals_ = dialog::OfferStartPaths(*this, startPaths_);
        if (!refusals_.empty()) PostMessageW(window_, kShowRefusals, 0, 0);
        NameControls(window_);
        layout_.Capture(window_);
        // The size of the last close; WM_GETMINMAXINFO keeps it from being too small.
        if (state.width > 0)
            SetWindowPos(window_, nullptr, 0, 0, state.width, state.height,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        CentreOnScreen();
    }

    // The template places the dialog at 0,0: it opens in the middle of the screen, at the
    // template's size where the screen's work area has room for it, lower where it has not.
    void CentreOnScreen() {
        RECT frame{};
        GetWindowRect(window_, &frame);
        RECT room{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        SystemParametersInfoW(SPI_GETWORKAREA, 0, &room, 0);
        MINMAXINFO limits{};
        layout_.LimitSize(&limits);
        const int width = static_cast<int>(frame.right - frame.left);
        int height = static_cast<int>(frame.bottom - frame.top);
        if (height > room.bottom - room.top)
            height = std::max<int>(limits.ptMinTrackSize.y, room.bottom - room.top);
        SetWindowPos(window_, nullptr, room.left + (room.right - room.left - width) / 2,
                     std::max<int>(room.top, room.top + (room.bottom - room.top - height) / 2),
                     width, height, SWP_NOZORDER);
    }

    INT_PTR OnCommand(int control, unsigned code) {
        constexpr unsigned kAccelerator = 1;
        if (code == kAccelerator && control == kSaveReportKey) {
            dialog::SaveReport(*this);
            return TRUE;
        }
        if (code == kAccelerator && control == kPasteKey) {
            const int field = GetDlgCtrlID(GetFocus());
            if (field == dialog::kBasePathField || field == dialog::kVerifyPathField) Paste(field);
            return TRUE;
        }
        // A path typed into a field is taken when the focus leaves it.
        if (code == EN_KILLFOCUS && TargetOfField(control, nullptr)) {
            dialog::PathTarget target{};
            TargetOfField(control, &target);
            dialog::TakeTypedPath(*this, target);
            return TRUE;
        }
        if (code == kAccelerator && control == kHelpKey) {
            ShowHelpBox(window_, instance_);
            return TRUE;
        }
        if (code != BN_CLICKED) return FALSE;
        switch (control) {
            case dialog::kExitButton:  // EXIT, or Enter while EXIT is the default
                if (!dialog::MayEndDialog(*this)) return 1;
                dialog::OnClose(*this, StateNow());
                End();
                return 1;
            case IDCANCEL:  // Escape: the dialog ends without the close steps
                if (!dialog::MayEndDialog(*this)) return 1;
                End();
                return 1;
            case dialog::kSelectBaseButton:
                SelectPath(dialog::PathTarget::Base);
                return 1;
            case dialog::kSelectVerifyButton:
                SelectPath(dialog::PathTarget::Verify);
                return 1;
            case dialog::kStopButton:
                dialog::OnStop();
                return 1;
            case dialog::kVerifyButton:
                if (TakeTypedPath(dialog::PathTarget::Base) &&
                    TakeTypedPath(dialog::PathTarget::Verify)) {
                    dialog::StartVerification(*this);
                }
                return 1;
            case dialog::kQuickCheckBox:
                dialog::OnQuickCheck(*this, Checked(dialog::kQuickCheckBox));
                return 1;
            case dialog::kReadFromDeviceBox:
                dialog::OnReadFromDevice(*this, Checked(dialog::kReadFromDeviceBox));
                return 1;
            case dialog::kKeepGoingBox:
                dialog::OnKeepGoing(*this, Checked(dialog::kKeepGoingBox));
                return 1;
            case dialog::kCompareMetadataBox:
                dialog::OnCompareMetadata(*this, Checked(dialog::kCompareMetadataBox));
                return 1;
            case dialog::kLedgerBox:
                dialog::OnRecordInLedger(*this, Checked(dialog::kLedgerBox));
                return 1;
            case dialog::kAboutButton:
                ShowAboutBox(window_, instance_);
                return 1;
            case dialog::kHelpButton:
                ShowHelpBox(window_, instance_);
                return 1;
            case dialog::kResultsButton:
                ShowResultsWindow(window_, instance_, dialog::DialogResults());
                return 1;
            default:
                return 0;
        }
    }

    bool Checked(int box) { return IsDlgButtonChecked(window_, box) != BST_UNCHECKED; }

    // The boxes and the size of the window as the close steps save them: the size it has when
    // neither minimised nor maximised.
    dialog::DialogState StateNow() {
        dialog::DialogState state;
        state.quickCheck = Checked(dialog::kQuickCheckBox);
        state.readFromDevice = Checked(dialog::kReadFromDeviceBox);
        state.keepGoing = Checked(dialog::kKeepGoingBox);
        state.compareMetadata = Checked(dialog::kCompareMetadataBox);
        state.recordInLedger = Checked(dialog::kLedgerBox);
        WINDOWPLACEMENT placement{};
        placement.length = sizeof placement;
        if (GetWindowPlacement(window_, &placement)) {
            state.width = placement.rcNormalPosition.right - placement.rcNormalPosition.left;
            state.height = placement.rcNormalPosition.bottom - placement.rcNormalPosition.top;
        }
        return state;
    }

    void SelectPath(dialog::PathTarget target) {
        if (!dialog::BeginPathChoice(*this)) return;
        std::string picked;
        // The picker refuses an unusable pick itself (dialog::MayPick) and stays open.
        if (PickPath(window_, instance_, target, &picked))
            dialog::TakePath(*this, target, picked.c_str());
    }

  public:
    // Enter in a path field: the typed path is taken, or its refusal shown.
    void OnEnterInField(int field) {
        dialog::PathTarget target{};
        if (TargetOfField(field, &target)) TakeTypedPath(target);
    }

    // Ctrl+V or the menu's Paste in a path field: the path the clipboard offers, taken as a
    // pick takes it.
    void Paste(int field) {
        dialog::PathTarget target{};
        if (TargetOfField(field, &target)) dialog::PastePath(*this, target, ClipboardPath(window_));
    }

  private:
    // True when `field` is a path field, with its target in *target (when not null).
    static bool TargetOfField(int field, dialog::PathTarget* target) {
        if (field != dialog::kBasePathField && field != dialog::kVerifyPathField) return false;
        if (target != nullptr)
            *target = field == dialog::kBasePathField ? dialog::PathTarget::Base
                                                      : dialog::PathTarget::Verify;
        return true;
    }

    // The path typed into the field of `target`; false, with the refusal shown and the focus
    // in the field, when it is not taken.
    bool TakeTypedPath(dialog::PathTarget target) {
        const dialog::PathCheck check = dialog::TakeTypedPath(*this, target);
        if (check == dialog::PathCheck::Fits || check == dialog::PathCheck::Locked) return true;
        const int field = dialog::TargetField(target);
        Warn(dialog::DescriptionOf(check, ControlText(field).c_str()).c_str());
        SendMessageW(window_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(window_, field)),
                     TRUE);
        return false;
    }

    void OfferPath(int field, const std::string& path) {
        dialog::PathTarget target{};
        if (TargetOfField(field, &target)) dialog::OfferPathOrSayWhy(*this, target, path.c_str());
    }

    // A message box with the dialog's caption.
    void Warn(const char* text) override {
        wchar_t caption[64];
        GetWindowTextW(window_, caption, 64);
        MessageBoxW(window_, Widen(text).c_str(), caption, MB_OK | MB_ICONWARNING);
    }

    bool AskSaveDestination(const char* title, const char* suggestedName,
                            std::string* destination) override {
        return AskSaveFile(window_, title, suggestedName, destination);
    }

    // The brush of a label, a frame or a field, with its text drawn on the same colour in the
    // colour that reads on it: a live field in the scheme's colours of a field for input, a
    // plain read-only one, a label and a frame in those of the dialog (as the system would, but
    // for every control alike, whatever draws their captions); 0 leaves a field for typing its
    // system colours.
    INT_PTR FieldBrush(HDC deviceContext, int number, bool editable) {
        const dialog::FieldColour colour = dialog::FieldColourOf(number);
        switch (colour) {
            case dialog::FieldColour::Default:
                if (editable) return 0;
                SetTextColor(deviceContext, GetSysColor(COLOR_BTNTEXT));
                SetBkColor(deviceContext, GetSysColor(COLOR_BTNFACE));
                return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
            case dialog::FieldColour::Active:
                SetTextColor(deviceContext, GetSysColor(COLOR_WINDOWTEXT));
                SetBkColor(deviceContext, GetSysColor(COLOR_WINDOW));
                return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
            case dialog::FieldColour::Ok:
            case dialog::FieldColour::Error:
                break;
        }
        const dialog::Rgb back = dialog::RgbOf(colour);
        SetTextColor(deviceContext, ColourRef(dialog::TextColourOn(back)));
        SetBkColor(deviceContext, ColourRef(back));
        return reinterpret_cast<INT_PTR>(brushes_[static_cast<int>(colour)]);
    }

    HINSTANCE instance_;
    std::vector<std::string> startPaths_;
    std::vector<std::string> refusals_;  // of the start paths, until they are shown
    HWND window_ = nullptr;
    HBRUSH brushes_[4] = {};  // by FieldColour; only Ok and Error have one
    ControlLayout layout_;
};

MainDialog* shownDialog = nullptr;

// The path fields and the report box: a drop and the box's menu go to the dialog.
LRESULT CALLBACK FieldProcedure(HWND field, UINT message, WPARAM w, LPARAM l, UINT_PTR, DWORD_PTR) {
    if (message == WM_DROPFILES) {
        shownDialog->OnDropFiles(GetDlgCtrlID(field), reinterpret_cast<HDROP>(w));
        return 0;
    }
    if (message == WM_CONTEXTMENU && GetDlgCtrlID(field) == dialog::kReportBox) {
        shownDialog->OnReportMenu(field, l);
        return 0;
    }
    // A path field's menu, and Shift+Insert and WM_PASTE, paste a path as Ctrl+V does.
    const bool pathField = GetDlgCtrlID(field) != dialog::kReportBox;
    if (pathField && message == WM_CONTEXTMENU) {
        shownDialog->OnFieldMenu(field, l);
        return 0;
    }
    const bool shiftInsert =
        message == WM_KEYDOWN && w == VK_INSERT && (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (pathField && (message == WM_PASTE || shiftInsert)) {
        shownDialog->Paste(GetDlgCtrlID(field));
        return 0;
    }
    return DefSubclassProc(field, message, w, l);
}

INT_PTR CALLBACK MainDialogProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    return shownDialog->Handle(window, message, w, l);
}

}  // namespace

void RunMainDialog(HINSTANCE instance, std::vector<std::string> startPaths) {
    // A run still going at exit may outlive the call.
    static MainDialog mainDialog(instance, std::move(startPaths));
    shownDialog = &mainDialog;
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS | ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    // The accessibility annotations and the system's file dialogs work in a COM apartment.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Modeless, with a loop of its own, so that Ctrl+S and Ctrl+V reach the dialog wherever
    // the focus is in it; Tab, Enter and Escape work as in a modal dialog.
    // In the desktop's font, or as the template has it where that cannot be read.
    const std::vector<WORD> main = TemplateInDesktopFont(instance, kMainTemplate);
    HWND window = main.empty() ? CreateDialogParamW(instance, MAKEINTRESOURCEW(kMainTemplate),
                                                    nullptr, MainDialogProcedure, 0)
                               : CreateDialogIndirectParamW(
                                     instance, reinterpret_cast<LPCDLGTEMPLATEW>(main.data()),
                                     nullptr, MainDialogProcedure, 0);
    ACCEL keys[] = {{FCONTROL | FVIRTKEY, 'S', kSaveReportKey},
                    {FCONTROL | FVIRTKEY, 'V', kPasteKey},
                    {FVIRTKEY, VK_F1, kHelpKey}};
    HACCEL accelerators = CreateAcceleratorTableW(keys, 3);
    MSG message;
    while (window != nullptr && GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Enter in a path field never reaches the default button: it must not end the dialog.
        const bool enterInPathField = message.message == WM_KEYDOWN &&
                                      message.wParam == VK_RETURN &&
                                      (GetDlgCtrlID(message.hwnd) == dialog::kBasePathField ||
                                       GetDlgCtrlID(message.hwnd) == dialog::kVerifyPathField) &&
                                      GetParent(message.hwnd) == window;
        if (enterInPathField) {
            mainDialog.OnEnterInField(GetDlgCtrlID(message.hwnd));
            continue;
        }
        // The results window's keys are its own: Ctrl+S and Ctrl+V belong to the dialog.
        if (ResultsWindowMessage(&message)) continue;
        if (TranslateAcceleratorW(window, accelerators, &message) ||
            IsDialogMessageW(window, &message)) {
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    DestroyAcceleratorTable(accelerators);
    dialog::OnDialogEnd();
}
