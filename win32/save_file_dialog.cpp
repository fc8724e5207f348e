#include "save_file_dialog.h"

#include <commdlg.h>
#include <shlobj.h>

#include "wide_text.h"

bool AskSaveFile(HWND owner, const char* title, const char* suggestedName, std::string* destination,
                 const wchar_t* fileTypes, const wchar_t* extension) {
    static wchar_t file[32768];  // the dialog's thread alone asks
    lstrcpynW(file, Widen(suggestedName).c_str(), 32768);
    // The documents folder, as the Qt dialog opens it.
    wchar_t documents[MAX_PATH] = L"";
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents);
    const std::wstring caption = Widen(title);
    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.lpstrFilter = fileTypes;
    request.lpstrFile = file;
    request.nMaxFile = 32768;
    request.lpstrInitialDir = documents[0] != L'\0' ? documents : nullptr;
    request.lpstrTitle = caption.c_str();
    request.lpstrDefExt = extension;
    request.Flags =
        OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!GetSaveFileNameW(&request)) return false;
    *destination = Narrow(file);
    return true;
}
