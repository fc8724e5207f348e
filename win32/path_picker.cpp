// The Open dialog with its file-name box and file-type list hidden, and field 1042 on top
// showing the open folder. The hidden file-name box holds a placeholder name: a confirmation
// that still finds it there had no file chosen, and picks the open folder. Field 1042 is also
// a location that can be typed (Ctrl+L goes there, as in a file manager): Enter there opens a
// typed folder, or picks a typed file or device, which the list cannot show.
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
    HWND folderField = nullptr;
    std::wstring folderToOpen;  // a typed folder the Open dialog is to go into
};
Pick* currentPick = nullptr;
HHOOK locationKeyHook = nullptr;

// Posted to the hook after a confirmation refused to go into a typed folder.
constexpr UINT kOpenTypedFolder = WM_APP + 1;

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

// Takes `chosen` when it may be picked; otherwise the refusal is told over the picker, which
// stays open for another choice.
bool PickIfAllowed(HWND openDialog, const std::string& chosen) {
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

// The location field's text when it was typed: it differs from the open folder it showed.
bool TypedLocation(const std::wstring& folder, std::string* typed) {
    const int length = GetWindowTextLengthW(currentPick->folderField);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(currentPick->folderField, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    if (text == folder) return false;
    *typed = dialog::WithoutSpacesAround(Narrow(text.c_str()).c_str());
    return !typed->empty();
}

// Enter with a typed location: a folder is opened in the list (after this confirmation is
// refused, as the Open dialog goes into a folder named in its own file-name box); anything
// else is picked as it stands, or refused with the reason.
bool ConfirmTyped(HWND hook, HWND openDialog, const std::string& typed) {
    const std::wstring wide = Widen(typed.c_str());
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        currentPick->folderToOpen = wide;
        PostMessageW(hook, kOpenTypedFolder, 0, 0);
        return false;
    }
    return PickIfAllowed(openDialog, typed);
}

// A confirmation: true when it picked a path (the Open dialog may end), false to keep the
// dialog open.
bool Confirm(HWND hook, HWND openDialog) {
    std::wstring folder;
    std::wstring spec;
    const bool folderHasPath = FolderPath(openDialog, &folder);
    if (std::string typed; TypedLocation(folder, &typed))
        return ConfirmTyped(hook, openDialog, typed);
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
    return PickIfAllowed(openDialog, chosen);
}

// The Open dialog's own controls that the picker hides: the file-name box (an edit or, in
// newer dialogs, a combo box), its label, the file-type list and its label.
constexpr int kHiddenControls[] = {edt1, cmb13, stc3, cmb1, stc2};

// Ctrl+L anywhere in the picker puts the focus in the location field, its text selected. The
// Open dialog's modal loop hands each message to this filter before the dialog sees it.
LRESULT CALLBACK LocationKey(int code, WPARAM w, LPARAM l) {
    const auto* m = reinterpret_cast<const MSG*>(l);
    if (code == MSGF_DIALOGBOX && currentPick != nullptr && m->message == WM_KEYDOWN &&
        m->wParam == 'L' && (GetKeyState(VK_CONTROL) & 0x8000) != 0 &&
        (GetKeyState(VK_MENU) & 0x8000) == 0) {
        SetFocus(currentPick->folderField);
        SendMessageW(currentPick->folderField, EM_SETSEL, 0, -1);
        return 1;
    }
    return CallNextHookEx(locationKeyHook, code, w, l);
}

// The focus starts in the list of the open folder, not on a button.
void FocusFolderList(HWND openDialog) {
    HWND view = FindWindowExW(openDialog, nullptr, L"SHELLDLL_DefView", nullptr);
    HWND list = view != nullptr ? FindWindowExW(view, nullptr, nullptr, nullptr) : nullptr;
    if (list != nullptr) SetFocus(list);
}

UINT_PTR CALLBACK PickPathHook(HWND hook, UINT message, WPARAM, LPARAM l) {
    HWND openDialog = GetParent(hook);
    if (message == WM_INITDIALOG) {
        for (int control : kHiddenControls) SendMessageW(openDialog, CDM_HIDECONTROL, control, 0);
        currentPick->folderField = GetDlgItem(hook, kFolderField);
        SetWindowTextW(currentPick->folderField, currentPick->start.c_str());
        return 0;
    }
    if (message == kOpenTypedFolder) {
        // The Open dialog goes into a folder named in its file-name box; the placeholder comes
        // back once it has.
        SendMessageW(openDialog, CDM_SETCONTROLTEXT, edt1,
                     reinterpret_cast<LPARAM>(currentPick->folderToOpen.c_str()));
        SendMessageW(openDialog, CDM_SETCONTROLTEXT, cmb13,
                     reinterpret_cast<LPARAM>(currentPick->folderToOpen.c_str()));
        SendMessageW(openDialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(openDialog, IDOK)));
        SendMessageW(openDialog, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(kPlaceholder));
        SendMessageW(openDialog, CDM_SETCONTROLTEXT, cmb13, reinterpret_cast<LPARAM>(kPlaceholder));
        FocusFolderList(openDialog);
        return 0;
    }
    if (message != WM_NOTIFY) return 0;
    const auto* header = reinterpret_cast<const NMHDR*>(l);
    if (header->code == CDN_INITDONE) {
        FocusFolderList(openDialog);
    } else if (header->code == CDN_FOLDERCHANGE) {
        std::wstring folder;
        // A place without a path leaves the field as it was.
        if (FolderPath(openDialog, &folder))
            SetWindowTextW(currentPick->folderField, folder.c_str());
    } else if (header->code == CDN_FILEOK && !Confirm(hook, openDialog)) {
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
    locationKeyHook = SetWindowsHookExW(WH_MSGFILTER, LocationKey, nullptr, GetCurrentThreadId());
    GetOpenFileNameW(&request);  // what it returns is the hook's to decide
    if (locationKeyHook != nullptr) UnhookWindowsHookEx(locationKeyHook);
    locationKeyHook = nullptr;
    currentPick = nullptr;
    if (!pick.picked) return false;
    *picked = pick.chosen;
    return true;
}
