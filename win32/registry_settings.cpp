#include "registry_settings.h"

#include <windows.h>

#include <vector>

#include "settings_names.h"
#include "wide_text.h"

namespace {

// "tool" for C:\Programs\tool.exe.
std::wstring ExecutableBaseName() {
    wchar_t path[32768];
    const DWORD length = GetModuleFileNameW(nullptr, path, 32768);
    std::wstring name(path, length < 32768 ? length : 0);
    const std::size_t slash = name.find_last_of(L"\\/");
    if (slash != std::wstring::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot > 0) name.erase(dot);
    return name;
}

HKEY OpenSettingsKey() {
    const std::wstring path = L"Software\\" + Widen(dialog::kSettingsOrganisation) + L"\\" +
                              ExecutableBaseName() + L"\\" + Widen(dialog::kSettingsGroup);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0,
                        KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

}  // namespace

bool ReadRegistrySetting(const char* name, std::string* value) {
    HKEY key = OpenSettingsKey();
    if (key == nullptr) return false;
    const std::wstring valueName = Widen(name);
    DWORD type = 0;
    DWORD size = 0;
    bool found =
        RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_SZ;
    if (found) {
        // Room for a terminator the stored value may lack.
        std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
        found =
            RegQueryValueExW(key, valueName.c_str(), nullptr, &type,
                             reinterpret_cast<unsigned char*>(text.data()), &size) == ERROR_SUCCESS;
        if (found) *value = Narrow(text.data());
    }
    RegCloseKey(key);
    return found;
}

void WriteRegistrySetting(const char* name, const char* value) {
    HKEY key = OpenSettingsKey();
    if (key == nullptr) return;
    const std::wstring text = Widen(value);
    RegSetValueExW(key, Widen(name).c_str(), 0, REG_SZ,
                   reinterpret_cast<const unsigned char*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}
