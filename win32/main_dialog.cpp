#include "main_dialog.h"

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
constexpr std::uintptr_t kProgressTimer = 1;

constexpr win32::Dword ColourRef(dialog::Rgb rgb) {
    return static_cast<win32::Dword>(rgb.red) | static_cast<win32::Dword>(rgb.green) << 8 |
           static_cast<win32::Dword>(rgb.blue) << 16;
}

class MainDialog final : public dialog::DialogHost {
  public:
    explicit MainDialog(win32::Handle instance) : instance_(instance) {
        for (dialog::FieldColour colour :
             {dialog::FieldColour::Active, dialog::FieldColour::Ok, dialog::FieldColour::Error})
            brushes_[static_cast<int>(colour)] =
                win32::CreateSolidBrush(ColourRef(dialog::RgbOf(colour)));
    }

    void SetControlText(int number, const char* text) override {
        win32::SetDlgItemTextW(window_, number, Widen(text).c_str());
    }
    // A disabled control cannot keep the focus: it goes to EXIT, so that the keyboard still
    // reaches the dialog during the run and after it.
    void EnableControl(int number, bool enable) override {
        win32::Handle control = win32::GetDlgItem(window_, number);
        if (!enable && control == win32::GetFocus())
            win32::SendMessageW(
                window_, win32::kWmNextDialogControl,
                reinterpret_cast<win32::WParam>(win32::GetDlgItem(window_, dialog::kExitButton)),
                1);
        win32::EnableWindow(control, enable);
    }
    void SetProgressPosition(int position) override {
        win32::SendDlgItemMessageW(window_, dialog::kProgressBar, win32::kPbmSetPos,
                                   static_cast<win32::WParam>(position), 0);
    }
    void StartProgressTimer() override { win32::SetTimer(window_, kProgressTimer, 200, nullptr); }
    void StopProgressTimer() override { win32::KillTimer(window_, kProgressTimer); }
    // Each field repaints, asking for its colour through WM_CTLCOLOR*.
    void ShowFieldColours() override {
        for (int number : dialog::kColouredFields)
            win32::InvalidateRect(win32::GetDlgItem(window_, number), nullptr, 1);
    }
    bool ReadSetting(const char* name, std::string* value) override {
        return ReadRegistrySetting(name, value);
    }
    void WriteSetting(const char* name, const char* value) override {
        WriteRegistrySetting(name, value);
    }
    std::string ReportSpoolPath() override {
        wchar_t folder[32768];
        const win32::Dword length = win32::GetTempPathW(32768, folder);
        std::string path = length > 0 && length < 32768 ? Narrow(folder) : std::string();
        return path + "qorin-report-" + std::to_string(win32::GetCurrentProcessId()) + ".txt";
    }

    std::intptr_t Handle(win32::Handle window, unsigned message, win32::WParam w, win32::LParam l) {
        switch (message) {
            case win32::kWmInitDialog:
                window_ = window;
                OnInitDialog();
                return 1;  // the focus goes to the first tab stop, EXIT
            case win32::kWmCommand:
                return OnCommand(static_cast<int>(w & 0xFFFF), static_cast<unsigned>(w >> 16));
            case win32::kWmTimer:
                if (w != kProgressTimer) return 0;
                dialog::OnProgressTimer(*this);
                return 1;
            case win32::kWmSysCommand:
                if ((w & 0xFFF0) != dialog::kAboutCommand) return 0;  // the system's own
                ShowAboutBox(window_, instance_, kMenuAboutBox);
                return 1;
            case win32::kWmCtlColorEdit:
            case win32::kWmCtlColorStatic:
                return FieldBrush(reinterpret_cast<win32::Handle>(w),
                                  win32::GetDlgCtrlID(reinterpret_cast<win32::Handle>(l)));
            case win32::kWmClose:  // the close box, Alt+F4, Close in the window menu
                dialog::OnClose(*this);
                win32::EndDialog(window_, win32::kIdCancel);
                return 1;
            default:
                return 0;
        }
    }

  private:
    void OnInitDialog() {
        wchar_t entry[64];
        win32::Handle menu = win32::GetSystemMenu(window_, 0);
        if (menu != nullptr && win32::LoadStringW(instance_, kAboutMenuString, entry, 64) > 0) {
            win32::AppendMenuW(menu, win32::kMfSeparator, 0, nullptr);
            win32::AppendMenuW(menu, win32::kMfString, dialog::kAboutCommand, entry);
        }
        win32::SendMessageW(window_, win32::kWmSetIcon, win32::kIconBig,
                            reinterpret_cast<win32::LParam>(
                                win32::LoadIconW(instance_, win32::ResourceNumber(kAppIcon))));
        win32::SendDlgItemMessageW(window_, dialog::kProgressBar, win32::kPbmSetRange, 0,
                                   static_cast<win32::LParam>(1000) << 16);
        win32::SendDlgItemMessageW(window_, dialog::kProgressBar, win32::kPbmSetStep, 1, 0);
        // The button is 15 units wide: the icon's small image fits it.
        win32::SendDlgItemMessageW(
            window_, dialog::kAboutButton, win32::kBmSetImage, win32::kImageIcon,
            reinterpret_cast<win32::LParam>(win32::LoadImageW(
                instance_, win32::ResourceNumber(kAboutButtonIcon), win32::kImageIcon, 16, 16, 0)));
        dialog::InitDialog(*this);
        CentreOnScreen();
    }

    // The template places the dialog at 0,0: it opens in the middle of the screen.
    void CentreOnScreen() {
        win32::Rect frame{};
        win32::GetWindowRect(window_, &frame);
        const int width = static_cast<int>(frame.right - frame.left);
        const int height = static_cast<int>(frame.bottom - frame.top);
        win32::SetWindowPos(window_, nullptr,
                            (win32::GetSystemMetrics(win32::kScreenWidth) - width) / 2,
                            (win32::GetSystemMetrics(win32::kScreenHeight) - height) / 2, 0, 0,
                            win32::kSwpNoSize | win32::kSwpNoZOrder);
    }

    std::intptr_t OnCommand(int control, unsigned code) {
        if (code != win32::kBnClicked) return 0;
        switch (control) {
            case dialog::kExitButton:  // EXIT, or Enter
                dialog::OnClose(*this);
                win32::EndDialog(window_, win32::kIdOk);
                return 1;
            case win32::kIdCancel:  // Escape: the dialog ends without the close steps
                win32::EndDialog(window_, win32::kIdCancel);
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

    bool Checked(int box) { return win32::IsDlgButtonChecked(window_, box) != 0; }

    void SelectPath(dialog::PathTarget target) {
        if (!dialog::BeginPathChoice(*this)) return;  // every SELECT press clears the display
        std::string picked;
        if (!PickPath(window_, instance_, target, &picked)) return;
        const dialog::PathCheck check = dialog::TakeIfFits(*this, target, picked.c_str());
        if (check == dialog::PathCheck::Fits) return;
        char message[1024];
        dialog::DescribePathCheck(check, picked.c_str(), message, sizeof message);
        win32::MessageBoxW(window_, Widen(message).c_str(),
                           Widen(dialog::PickerTitle(target)).c_str(),
                           win32::kMbOk | win32::kMbIconWarning);
    }

    // The brush of a coloured field, with its text drawn on the same colour; 0 leaves the
    // control its system colours.
    std::intptr_t FieldBrush(win32::Handle deviceContext, int number) {
        const dialog::FieldColour colour = dialog::FieldColourOf(number);
        if (colour == dialog::FieldColour::Default) return 0;
        win32::SetBkColor(deviceContext, ColourRef(dialog::RgbOf(colour)));
        return reinterpret_cast<std::intptr_t>(brushes_[static_cast<int>(colour)]);
    }

    win32::Handle instance_;
    win32::Handle window_ = nullptr;
    win32::Handle brushes_[4] = {};  // by FieldColour; Default has none
};

MainDialog* shownDialog = nullptr;

std::intptr_t MainDialogProcedure(win32::Handle window, unsigned message, win32::WParam w,
                                  win32::LParam l) {
    return shownDialog->Handle(window, message, w, l);
}

}  // namespace

void RunMainDialog(win32::Handle instance) {
    static MainDialog mainDialog(instance);  // a run still going at exit may outlive the call
    shownDialog = &mainDialog;
    const win32::InitCommonControlsRecord controls{sizeof controls, win32::kIccProgressClass};
    win32::InitCommonControlsEx(&controls);
    win32::DialogBoxParamW(instance, win32::ResourceNumber(kMainTemplate), nullptr,
                           MainDialogProcedure, 0);
    dialog::OnDialogEnd();
}
