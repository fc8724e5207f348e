#include "main_dialog.h"

#include <commctrl.h>

#include <string>

#include "dialog_run.h"
#include "help_about.h"
#include "path_picker.h"
#include "path_rules.h"
#include "registry_settings.h"
#include "wide_text.h"

namespace {

constexpr int kMainTemplate = 102;
constexpr int kAboutMenuString = 101;
constexpr int kAppIcon = 128;
constexpr int kAboutButtonIcon = 134;
constexpr UINT_PTR kProgressTimer = 1;

constexpr COLORREF ColourRef(dialog::Rgb rgb) { return RGB(rgb.red, rgb.green, rgb.blue); }

class MainDialog final : public dialog::DialogHost {
  public:
    explicit MainDialog(HINSTANCE instance) : instance_(instance) {
        for (dialog::FieldColour colour :
             {dialog::FieldColour::Active, dialog::FieldColour::Ok, dialog::FieldColour::Error})
            brushes_[static_cast<int>(colour)] = CreateSolidBrush(ColourRef(dialog::RgbOf(colour)));
    }

    void SetControlText(int number, const char* text) override {
        SetDlgItemTextW(window_, number, Widen(text).c_str());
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

    INT_PTR Handle(HWND window, UINT message, WPARAM w, LPARAM l) {
        switch (message) {
            case WM_INITDIALOG:
                window_ = window;
                OnInitDialog();
                return TRUE;  // the focus goes to the first tab stop, EXIT
            case WM_COMMAND:
                return OnCommand(LOWORD(w), HIWORD(w));
            case WM_TIMER:
                if (w != kProgressTimer) return FALSE;
                dialog::OnProgressTimer(*this);
                return TRUE;
            case WM_SYSCOMMAND:
                if ((w & 0xFFF0) != dialog::kAboutCommand) return FALSE;  // the system's own
                ShowAboutBox(window_, instance_, kMenuAboutBox);
                return TRUE;
            case WM_CTLCOLOREDIT:
            case WM_CTLCOLORSTATIC:
                return FieldBrush(reinterpret_cast<HDC>(w),
                                  GetDlgCtrlID(reinterpret_cast<HWND>(l)));
            case WM_CLOSE:  // the close box, Alt+F4, Close in the window menu
                dialog::OnClose(*this);
                EndDialog(window_, IDCANCEL);
                return TRUE;
            default:
                return FALSE;
        }
    }

  private:
    void OnInitDialog() {
        wchar_t entry[64];
        HMENU menu = GetSystemMenu(window_, FALSE);
        if (menu != nullptr && LoadStringW(instance_, kAboutMenuString, entry, 64) > 0) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            AppendMenuW(menu, MF_STRING, dialog::kAboutCommand, entry);
        }
        SendMessageW(window_, WM_SETICON, ICON_BIG,
                     reinterpret_cast<LPARAM>(LoadIconW(instance_, MAKEINTRESOURCEW(kAppIcon))));
        SendDlgItemMessageW(window_, dialog::kProgressBar, PBM_SETRANGE, 0, MAKELPARAM(0, 1000));
        SendDlgItemMessageW(window_, dialog::kProgressBar, PBM_SETSTEP, 1, 0);
        // The button is 15 units wide: the icon's small image fits it.
        SendDlgItemMessageW(
            window_, dialog::kAboutButton, BM_SETIMAGE, IMAGE_ICON,
            reinterpret_cast<LPARAM>(
                LoadImageW(instance_, MAKEINTRESOURCEW(kAboutButtonIcon), IMAGE_ICON, 16, 16, 0)));
        dialog::InitDialog(*this);
        CentreOnScreen();
    }

    // The template places the dialog at 0,0: it opens in the middle of the screen.
    void CentreOnScreen() {
        RECT frame{};
        GetWindowRect(window_, &frame);
        const int width = static_cast<int>(frame.right - frame.left);
        const int height = static_cast<int>(frame.bottom - frame.top);
        SetWindowPos(window_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                     (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }

    INT_PTR OnCommand(int control, unsigned code) {
        if (code != BN_CLICKED) return FALSE;
        switch (control) {
            case dialog::kExitButton:  // EXIT, or Enter
                dialog::OnClose(*this);
                EndDialog(window_, IDOK);
                return 1;
            case IDCANCEL:  // Escape: the dialog ends without the close steps
                EndDialog(window_, IDCANCEL);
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
                dialog::StartVerification(*this);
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
            case dialog::kAboutButton:
                ShowAboutBox(window_, instance_, kAboutButtonBox);
                return 1;
            case dialog::kHelpButton:
                ShowHelpBox(window_, instance_);
                return 1;
            default:
                return 0;
        }
    }

    bool Checked(int box) { return IsDlgButtonChecked(window_, box) != BST_UNCHECKED; }

    void SelectPath(dialog::PathTarget target) {
        if (!dialog::BeginPathChoice(*this)) return;  // every SELECT press clears the display
        std::string picked;
        if (!PickPath(window_, instance_, target, &picked)) return;
        const dialog::PathCheck check = dialog::TakeIfFits(*this, target, picked.c_str());
        if (check == dialog::PathCheck::Fits) return;
        char message[1024];
        dialog::DescribePathCheck(check, picked.c_str(), message, sizeof message);
        MessageBoxW(window_, Widen(message).c_str(), Widen(dialog::PickerTitle(target)).c_str(),
                    MB_OK | MB_ICONWARNING);
    }

    // The brush of a coloured field, with its text drawn on the same colour; 0 leaves the
    // control its system colours.
    INT_PTR FieldBrush(HDC deviceContext, int number) {
        const dialog::FieldColour colour = dialog::FieldColourOf(number);
        if (colour == dialog::FieldColour::Default) return 0;
        SetBkColor(deviceContext, ColourRef(dialog::RgbOf(colour)));
        return reinterpret_cast<INT_PTR>(brushes_[static_cast<int>(colour)]);
    }

    HINSTANCE instance_;
    HWND window_ = nullptr;
    HBRUSH brushes_[4] = {};  // by FieldColour; Default has none
};

MainDialog* shownDialog = nullptr;

INT_PTR CALLBACK MainDialogProcedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    return shownDialog->Handle(window, message, w, l);
}

}  // namespace

void RunMainDialog(HINSTANCE instance) {
    static MainDialog mainDialog(instance);  // a run still going at exit may outlive the call
    shownDialog = &mainDialog;
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_PROGRESS_CLASS};
    InitCommonControlsEx(&controls);
    DialogBoxParamW(instance, MAKEINTRESOURCEW(kMainTemplate), nullptr, MainDialogProcedure, 0);
    dialog::OnDialogEnd();
}
