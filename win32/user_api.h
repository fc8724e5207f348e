// The window, dialog, drawing, registry and common-dialog functions of Win32 that the native
// dialog calls, declared here from their documented signatures rather than taken from a
// system header, beside the file functions of win32_api.h.
#pragma once

#include <cstdint>

#include "win32_api.h"

namespace win32 {

using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using DialogProc = std::intptr_t (*)(Handle window, unsigned message, WParam w, LParam l);
using PickerHook = std::uintptr_t (*)(Handle window, unsigned message, WParam w, LParam l);

// A resource number in the place of a resource name (MAKEINTRESOURCE).
inline const wchar_t* ResourceNumber(int number) {
    return reinterpret_cast<const wchar_t*>(static_cast<std::uintptr_t>(number));
}

inline constexpr unsigned kWmNextDialogControl = 0x0028;
inline constexpr unsigned kWmSetIcon = 0x0080;
inline constexpr unsigned kWmNotify = 0x004E;
inline constexpr unsigned kWmInitDialog = 0x0110;
inline constexpr unsigned kWmCommand = 0x0111;
inline constexpr unsigned kWmSysCommand = 0x0112;
inline constexpr unsigned kWmTimer = 0x0113;
inline constexpr unsigned kWmClose = 0x0010;
inline constexpr unsigned kWmCtlColorEdit = 0x0133;
inline constexpr unsigned kWmCtlColorStatic = 0x0138;
inline constexpr unsigned kBnClicked = 0;
inline constexpr unsigned kBmSetImage = 0x00F7;
inline constexpr unsigned kImageIcon = 1;
inline constexpr unsigned kIconBig = 1;
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kDwlpMsgResult = 0;
inline constexpr unsigned kMfString = 0x0000;
inline constexpr unsigned kMfSeparator = 0x0800;
inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbIconWarning = 0x30;
inline constexpr int kColourWindow = 5;
inline constexpr int kColourButtonFace = 15;
inline constexpr int kScreenWidth = 0;   // SM_CXSCREEN
inline constexpr int kScreenHeight = 1;  // SM_CYSCREEN
inline constexpr unsigned kSwpNoSize = 0x1;
inline constexpr unsigned kSwpNoZOrder = 0x4;

// The progress bar (msctls_progress32) of the common controls.
inline constexpr unsigned kPbmSetRange = 0x0401;
inline constexpr unsigned kPbmSetPos = 0x0402;
inline constexpr unsigned kPbmSetStep = 0x0404;
inline constexpr Dword kIccProgressClass = 0x20;
struct InitCommonControlsRecord {
    Dword size;
    Dword classes;
};

// The Explorer-style Open dialog with a hook and a template of ours.
inline constexpr Dword kOfnHideReadOnly = 0x4;
inline constexpr Dword kOfnNoChangeDir = 0x8;
inline constexpr Dword kOfnEnableHook = 0x20;
inline constexpr Dword kOfnEnableTemplate = 0x40;
inline constexpr Dword kOfnNoTestFileCreate = 0x10000;
inline constexpr Dword kOfnExplorer = 0x80000;
inline constexpr unsigned kCdmGetSpec = 0x0464;
inline constexpr unsigned kCdmGetFilePath = 0x0465;
inline constexpr unsigned kCdmGetFolderPath = 0x0466;
inline constexpr unsigned kCdmHideControl = 0x0469;
inline constexpr unsigned kCdnFolderChange = static_cast<unsigned>(-603);
inline constexpr unsigned kCdnFileOk = static_cast<unsigned>(-606);
// The Open dialog's own controls that the picker hides: the file-name box (an edit or, in
// newer dialogs, a combo box), its label, the file-type list and its label.
inline constexpr int kFileNameBox = 1152;
inline constexpr int kFileNameCombo = 1148;
inline constexpr int kFileNameLabel = 1090;
inline constexpr int kFileTypeList = 1136;
inline constexpr int kFileTypeLabel = 1089;

struct OpenFileNameW {
    Dword structSize;
    Handle owner;
    Handle instance;
    const wchar_t* filter;
    wchar_t* customFilter;
    Dword customFilterCapacity;
    Dword filterIndex;
    wchar_t* file;
    Dword fileCapacity;
    wchar_t* fileTitle;
    Dword fileTitleCapacity;
    const wchar_t* initialDir;
    const wchar_t* title;
    Dword flags;
    std::uint16_t fileOffset;
    std::uint16_t fileExtension;
    const wchar_t* defaultExtension;
    LParam custom;
    PickerHook hook;
    const wchar_t* templateName;
    void* reserved0;
    Dword reserved1;
    Dword flagsEx;
};
static_assert(sizeof(OpenFileNameW) == 152);

struct NotifyHeader {
    Handle from;
    std::uintptr_t fromId;
    unsigned code;
};

struct Rect {
    long left, top, right, bottom;
};

// The registry.
inline const Handle kCurrentUserKey =
    reinterpret_cast<Handle>(static_cast<std::intptr_t>(static_cast<std::int32_t>(0x80000001)));
inline constexpr Dword kKeyQueryValue = 0x1;
inline constexpr Dword kKeySetValue = 0x2;
inline constexpr Dword kRegSz = 1;
inline constexpr long kErrorSuccess = 0;

inline constexpr unsigned kCodePageUtf8 = 65001;

extern "C" {
__declspec(dllimport) std::intptr_t
    DialogBoxParamW(Handle instance, const wchar_t* templateName, Handle owner,
                    DialogProc procedure, LParam init);
__declspec(dllimport) Bool EndDialog(Handle dialog, std::intptr_t result);
__declspec(dllimport) Handle GetDlgItem(Handle dialog, int number);
__declspec(dllimport) Handle FindWindowW(const wchar_t* windowClass, const wchar_t* caption);
__declspec(dllimport) unsigned GetDlgItemTextW(Handle dialog, int number, wchar_t* out,
                                               int capacity);
__declspec(dllimport) int GetDlgCtrlID(Handle control);
__declspec(dllimport) Bool SetDlgItemTextW(Handle dialog, int number, const wchar_t* text);
__declspec(dllimport) std::intptr_t
    SendDlgItemMessageW(Handle dialog, int number, unsigned message, WParam w, LParam l);
__declspec(dllimport) std::intptr_t
    SendMessageW(Handle window, unsigned message, WParam w, LParam l);
__declspec(dllimport) unsigned IsDlgButtonChecked(Handle dialog, int number);
__declspec(dllimport) Bool EnableWindow(Handle window, Bool enable);
__declspec(dllimport) Handle GetFocus();
__declspec(dllimport) Bool InvalidateRect(Handle window, const Rect* rect, Bool erase);
__declspec(dllimport) std::uintptr_t
    SetTimer(Handle window, std::uintptr_t id, unsigned elapse, void* procedure);
__declspec(dllimport) Bool KillTimer(Handle window, std::uintptr_t id);
__declspec(dllimport) Handle GetSystemMenu(Handle window, Bool revert);
__declspec(dllimport) Bool
    AppendMenuW(Handle menu, unsigned flags, std::uintptr_t id, const wchar_t* text);
__declspec(dllimport) int LoadStringW(Handle instance, unsigned id, wchar_t* out, int capacity);
__declspec(dllimport) Handle LoadIconW(Handle instance, const wchar_t* name);
__declspec(dllimport) Handle LoadImageW(Handle instance, const wchar_t* name, unsigned type,
                                        int width, int height, unsigned flags);
__declspec(dllimport) Handle GetParent(Handle window);
__declspec(dllimport) Bool GetWindowRect(Handle window, Rect* rect);
__declspec(dllimport) int GetSystemMetrics(int index);
__declspec(dllimport) Bool
    SetWindowPos(Handle window, Handle after, int x, int y, int width, int height, unsigned flags);
__declspec(dllimport) std::intptr_t
    SetWindowLongPtrW(Handle window, int index, std::intptr_t value);
__declspec(dllimport) int MessageBoxW(Handle owner, const wchar_t* text, const wchar_t* caption,
                                      unsigned type);
__declspec(dllimport) Dword GetSysColor(int index);
__declspec(dllimport) Handle GetSysColorBrush(int index);

__declspec(dllimport) Handle CreateSolidBrush(Dword colour);
__declspec(dllimport) Dword SetBkColor(Handle deviceContext, Dword colour);

__declspec(dllimport) Bool InitCommonControlsEx(const InitCommonControlsRecord* record);
__declspec(dllimport) Bool GetOpenFileNameW(OpenFileNameW* dialog);

__declspec(dllimport) long RegCreateKeyExW(Handle key, const wchar_t* subKey, Dword reserved,
                                           wchar_t* keyClass, Dword options, Dword access,
                                           void* security, Handle* result, Dword* disposition);
__declspec(dllimport) long RegQueryValueExW(Handle key, const wchar_t* name, Dword* reserved,
                                            Dword* type, unsigned char* data, Dword* size);
__declspec(dllimport) long RegSetValueExW(Handle key, const wchar_t* name, Dword reserved,
                                          Dword type, const unsigned char* data, Dword size);
__declspec(dllimport) long RegCloseKey(Handle key);

__declspec(dllimport) int MultiByteToWideChar(unsigned codePage, Dword flags, const char* text,
                                              int length, wchar_t* out, int capacity);
__declspec(dllimport) int WideCharToMultiByte(unsigned codePage, Dword flags, const wchar_t* text,
                                              int length, char* out, int capacity,
                                              const char* fallback, Bool* usedFallback);
__declspec(dllimport) Dword GetModuleFileNameW(Handle module, wchar_t* out, Dword capacity);
__declspec(dllimport) Dword GetTempPathW(Dword capacity, wchar_t* out);
__declspec(dllimport) Dword GetCurrentProcessId();
}

}  // namespace win32
