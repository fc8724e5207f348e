// The Open dialog with its file-name box and file-type list hidden, and field 1042 on top
// showing the open folder. The hidden file-name box holds a placeholder name: a confirmation
// that still finds it there had no file chosen, and picks the open folder.
#include "path_picker.h"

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
bool FolderPath(win32::Handle openDialog, std::wstring* path) {
    static wchar_t buffer[kExchangeCapacity];
    if (win32::SendMessageW(openDialog, win32::kCdmGetFolderPath, kExchangeCapacity,
                            reinterpret_cast<win32::LParam>(buffer)) <= 0)
        return false;
    *path = buffer;
    return true;
}

bool Request(win32::Handle openDialog, unsigned message, std::wstring* text) {
    static wchar_t buffer[kExchangeCapacity];
    if (win32::SendMessageW(openDialog, message, kExchangeCapacity,
                            reinterpret_cast<win32::LParam>(buffer)) < 0)
        return false;
    *text = buffer;
    return true;
}

// A confirmation: true when it picked a path (the Open dialog may end), false to keep the
// dialog open.
bool Confirm(win32::Handle openDialog) {
    std::wstring folder;
    std::wstring spec;
    const bool folderHasPath = FolderPath(openDialog, &folder);
    const bool fileChosen =
        Request(openDialog, win32::kCdmGetSpec, &spec) && spec != kPlaceholder && !spec.empty();
    std::wstring file;
    bool chosenIsFolder = false;
    if (fileChosen && Request(openDialog, win32::kCdmGetFilePath, &file)) {
        const win32::Dword attributes = win32::GetFileAttributesW(file.c_str());
        chosenIsFolder = attributes != win32::kInvalidFileAttributes &&
                         (attributes & win32::kAttributeDirectory) != 0;
    }
    switch (dialog::ConfirmationOf(folderHasPath, fileChosen, chosenIsFolder)) {
        case dialog::Confirmation::PickFolder:
            currentPick->chosen = Narrow(folder.c_str());
            break;
        case dialog::Confirmation::PickFile:
            if (file.empty()) return false;
            currentPick->chosen = Narrow(file.c_str());
            break;
        case dialog::Confirmation::EnterFolder:
        case dialog::Confirmation::Nothing:
            return false;
    }
    currentPick->picked = true;
    return true;
}

std::uintptr_t PickPathHook(win32::Handle hook, unsigned message, win32::WParam, win32::LParam l) {
    win32::Handle openDialog = win32::GetParent(hook);
    if (message == win32::kWmInitDialog) {
        for (int control : {win32::kFileNameBox, win32::kFileNameCombo, win32::kFileNameLabel,
                            win32::kFileTypeList, win32::kFileTypeLabel})
            win32::SendMessageW(openDialog, win32::kCdmHideControl, control, 0);
        win32::SetDlgItemTextW(hook, kFolderField, currentPick->start.c_str());
        return 0;
    }
    if (message != win32::kWmNotify) return 0;
    const auto* header = reinterpret_cast<const win32::NotifyHeader*>(l);
    if (header->code == win32::kCdnFolderChange) {
        std::wstring folder;
        // A place without a path leaves the field as it was.
        if (FolderPath(openDialog, &folder))
            win32::SetDlgItemTextW(hook, kFolderField, folder.c_str());
    } else if (header->code == win32::kCdnFileOk && !Confirm(openDialog)) {
        win32::SetWindowLongPtrW(hook, win32::kDwlpMsgResult, 1);  // refuses the confirmation
        return 1;
    }
    return 0;
}

}  // namespace

bool PickPath(win32::Handle owner, win32::Handle instance, dialog::PathTarget target,
              std::string* picked) {
    Pick pick;
    pick.start = Widen(dialog::TargetBuffer(target));
    const std::wstring title = Widen(dialog::PickerTitle(target));
    static wchar_t file[kExchangeCapacity];
    std::wcscpy(file, kPlaceholder);

    win32::OpenFileNameW request{};
    request.structSize = sizeof request;
    request.owner = owner;
    request.instance = instance;
    request.file = file;
    request.fileCapacity = kExchangeCapacity;
    request.initialDir = pick.start.c_str();
    request.title = title.c_str();
    request.defaultExtension = L"";
    request.flags = win32::kOfnHideReadOnly | win32::kOfnNoChangeDir | win32::kOfnEnableHook |
                    win32::kOfnEnableTemplate | win32::kOfnNoTestFileCreate | win32::kOfnExplorer;
    request.templateName = win32::ResourceNumber(kPickerTemplate);
    request.hook = PickPathHook;

    currentPick = &pick;
    win32::GetOpenFileNameW(&request);  // what it returns is the hook's to decide
    currentPick = nullptr;
    if (!pick.picked) return false;
    *picked = pick.chosen;
    return true;
}
