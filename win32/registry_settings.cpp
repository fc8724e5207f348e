#include "registry_settings.h"

#include <vector>

#include "settings_names.h"
#include "user_api.h"
#include "wide_text.h"

namespace {

// "tool" for C:\Programs\tool.exe.
std::wstring ExecutableBaseName() {
    wchar_t path[32768];
    const win32::Dword length = win32::GetModuleFileNameW(nullptr, path, 32768);
    std::wstring name(path, length < 32768 ? length : 0);
    const std::size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0) name.erase(dot);
    return name;
}

win32::Handle OpenSettingsKey() {
    const std::wstring path = L"Software\\" + Widen(dialog::kSettingsOrganisation) + L"\\" +
                              ExecutableBaseName() + L"\\" + Widen(dialog::kSettingsGroup);
    win32::Handle key = nullptr;
    if (win32::RegCreateKeyExW(win32::kCurrentUserKey, path.c_str(), 0, nullptr, 0,
                               win32::kKeyQueryValue | win32::kKeySetValue, nullptr, &key,
                               nullptr) != win32::kErrorSuccess)
        return nullptr;
    return key;
}

}  // namespace

bool ReadRegistrySetting(const char* name, std::string* value) {
    win32::Handle key = OpenSettingsKey();
    if (key == nullptr) return false;
    const std::wstring valueName = Widen(name);
    win32::Dword type = 0;
    win32::Dword size = 0;
    bool found = win32::RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) ==
                     win32::kErrorSuccess &&
                 type == win32::kRegSz;
    if (found) {
        // Room for a terminator the stored value may lack.
        std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
        found = win32::RegQueryValueExW(key, valueName.c_str(), nullptr, &type,
                                        reinterpret_cast<unsigned char*>(text.data()),
                                        &size) == win32::kErrorSuccess;
        if (found) *value = Narrow(text.data());
    }
    win32::RegCloseKey(key);
    return found;
}

void WriteRegistrySetting(const char* name, const char* value) {
    win32::Handle key = OpenSettingsKey();
    if (key == nullptr) return;
    const std::wstring text = Widen(value);
    win32::RegSetValueExW(key, Widen(name).c_str(), 0, win32::kRegSz,
                          reinterpret_cast<const unsigned char*>(text.c_str()),
                          static_cast<win32::Dword>((text.size() + 1) * sizeof(wchar_t)));
    win32::RegCloseKey(key);
}
