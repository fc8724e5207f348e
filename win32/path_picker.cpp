// The Open dialog with its file-name box and file-type list hidden, and field 1042 on top
// showing the open folder. The hidden file-name box holds a placeholder name: a confirmation
// that still finds it there had no file chosen, and picks the open folder.
#include "path_picker.h"

#include <commdlg.h>
#include <dlgs.h>

#include <cwchar>

#include "dialog_host.h"
#include "wide_text.h"

namespace {

constexpr wchar_t kPlaceholder[] = L"hvk_dummy_3394857629";
constexpr int kPickerTemplate = 132;
constexpr int kFolderField = dialog::kPickerFolderField;
// Room for any path the W functions take.
constexpr int kExchangeCapacity = 32768;

// What the open picker works on: the system calls the hook with no context of ours, and only
// one picker is open at a time (it is modal).
struct Pick {
    std::wstring start;
    std::string chosen;
    bool picked = false;
};
Pick* currentPick = nullptr;

// The path of the open folder, or false where the open place has none (a list of drives).
bool FolderPath(HWND openDialog, std::wstring* path) {
    static wchar_t buffer[kExchangeCapacity];
    if (SendMessageW(openDialog, CDM_GETFOLDERPATH, kExchangeCapacity,
                     reinterpret_cast<LPARAM>(buffer)) <= 0)
        return false;
    *path = buffer;
    return true;
}

bool Request(HWND openDialog, UINT message, std::wstring* text) {
    static wchar_t buffer[kExchangeCapacity];
    if (SendMessageW(openDialog, message, kExchangeCapacity, reinterpret_cast<LPARAM>(buffer)) < 0)
        return false;
    *text = buffer;
    return true;
}

// A confirmation: true when it picked a path (the Open dialog may end), false to keep the
// dialog open.
bool Confirm(HWND openDialog) {
    std::wstring folder;
    std::wstring spec;
    const bool folderHasPath = FolderPath(openDialog, &folder);
    const bool fileChosen =
        Request(openDialog, CDM_GETSPEC, &spec) && spec != kPlaceholder && !spec.empty();
    std::wstring file;
    bool chosenIsFolder = false;
    if (fileChosen && Request(openDialog, CDM_GETFILEPATH, &file)) {
        const DWORD attributes = GetFileAttributesW(file.c_str());
        chosenIsFolder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    std::string chosen;
    switch (dialog::ConfirmationOf(folderHasPath, fileChosen, chosenIsFolder)) {
        case dialog::Confirmation::PickFolder:
            chosen = Narrow(folder.c_str());
            break;
        case dialog::Confirmation::PickFile:
            if (file.empty()) return false;
            chosen = Narrow(file.c_str());
            break;
        case dialog::Confirmation::EnterFolder:
        case dialog::Confirmation::Nothing:
            return false;
    }
    // An unusable pick is refused here, over the picker, which stays open for another.
    if (std::string why; !dialog::MayPick(chosen.c_str(), &why)) {
        wchar_t caption[256];
        GetWindowTextW(openDialog, caption, 256);
        MessageBoxW(openDialog, Widen(why.c_str()).c_str(), caption, MB_OK | MB_ICONWARNING);
        return false;
    }
    currentPick->chosen = chosen;
    currentPick->picked = true;
    return true;
}

// The Open dialog's own controls that the picker hides: the file-name box (an edit or, in
// newer dialogs, a combo box), its label, the file-type list and its label.
constexpr int kHiddenControls[] = {edt1, cmb13, stc3, cmb1, stc2};

UINT_PTR CALLBACK PickPathHook(HWND hook, UINT message, WPARAM, LPARAM l) {
    HWND openDialog = GetParent(hook);
    if (message == WM_INITDIALOG) {
        for (int control : kHiddenControls) SendMessageW(openDialog, CDM_HIDECONTROL, control, 0);
        SetDlgItemTextW(hook, kFolderField, currentPick->start.c_str());
        return 0;
    }
    if (message != WM_NOTIFY) return 0;
    const auto* header = reinterpret_cast<const NMHDR*>(l);
    if (header->code == CDN_FOLDERCHANGE) {
        std::wstring folder;
        // A place without a path leaves the field as it was.
        if (FolderPath(openDialog, &folder)) SetDlgItemTextW(hook, kFolderField, folder.c_str());
    } else if (header->code == CDN_FILEOK && !Confirm(openDialog)) {
        SetWindowLongPtrW(hook, DWLP_MSGRESULT, 1);  // refuses the confirmation
        return 1;
    }
    return 0;
}

}  // namespace

bool PickPath(HWND owner, HINSTANCE instance, dialog::PathTarget target, std::string* picked) {
    Pick pick;
    pick.start = Widen(dialog::TargetBuffer(target));
    const std::wstring title = Widen(dialog::PickerTitle(target));
    static wchar_t file[kExchangeCapacity];
    std::wcscpy(file, kPlaceholder);

    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.hInstance = instance;
    request.lpstrFile = file;
    request.nMaxFile = kExchangeCapacity;
    request.lpstrInitialDir = pick.start.c_str();
    request.lpstrTitle = title.c_str();
    request.lpstrDefExt = L"";
    request.Flags = OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE |
                    OFN_NOTESTFILECREATE | OFN_EXPLORER;
    request.lpTemplateName = MAKEINTRESOURCEW(kPickerTemplate);
    request.lpfnHook = PickPathHook;

    currentPick = &pick;
    GetOpenFileNameW(&request);  // what it returns is the hook's to decide
    currentPick = nullptr;
    if (!pick.picked) return false;
    *picked = pick.chosen;
    return true;
}
