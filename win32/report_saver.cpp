// Saving the report from qorin.exe.
#include "report_saver.h"

#include <commdlg.h>
#include <shlobj.h>

#include <string>

#include "report_spool.h"
#include "verify_state.h"
#include "wide_text.h"

namespace {

void Warn(HWND owner, const std::string& text) {
    MessageBoxW(owner, Widen(text.c_str()).c_str(), Widen(dialog::kSaveReportTitle).c_str(),
                MB_OK | MB_ICONWARNING);
}

}  // namespace

void SaveReport(HWND owner) {
    dialog::ReportSpool& spool = dialog::reportSpool();
    if (!spool.HasRun()) {
        Warn(owner, dialog::kNoReportYet);
        return;
    }
    char name[64];
    dialog::SuggestedReportName(verifyState().startTime.load(), name);
    static wchar_t file[32768];  // the dialog's thread alone saves
    lstrcpynW(file, Widen(name).c_str(), 64);
    // The documents folder, as the Qt dialog opens it.
    wchar_t documents[MAX_PATH] = L"";
    SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents);
    const std::wstring title = Widen(dialog::kSaveReportTitle);
    OPENFILENAMEW request{};
    request.lStructSize = sizeof request;
    request.hwndOwner = owner;
    request.lpstrFilter = L"Text files (*.txt)\0*.txt\0All files (*.*)\0*.*\0";
    request.lpstrFile = file;
    request.nMaxFile = 32768;
    request.lpstrInitialDir = documents[0] != L'\0' ? documents : nullptr;
    request.lpstrTitle = title.c_str();
    request.lpstrDefExt = L"txt";
    request.Flags =
        OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
    if (!GetSaveFileNameW(&request)) return;
    std::string error;
    const dialog::ReportSpool::SaveResult result = spool.SaveTo(Narrow(file).c_str(), &error);
    if (result != dialog::ReportSpool::SaveResult::Saved) {
        Warn(owner, dialog::SaveFailureMessage(result, error));
    }
}
