// resource_probe FILE: prints in UTF-8 what Windows reads from the resources of FILE, as
// Explorer shows them: the strings of its version resource and its fixed version numbers,
// the sizes of its first icon (the one Explorer shows; "png" marks a PNG-compressed image)
// whether it has a manifest and the settings of its windowsSettings, and the Windows versions
// its PE header asks for. Exits with 1 when FILE cannot be loaded.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "wide_text.h"

namespace {

// The resource types, in the W form that the A macros of <windows.h> do not give.
const LPCWSTR kIcon = MAKEINTRESOURCEW(3);
const LPCWSTR kGroupIcon = MAKEINTRESOURCEW(14);
const LPCWSTR kManifest = MAKEINTRESOURCEW(24);

std::string out;

void VersionStrings(const wchar_t* file) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
    if (size == 0) return;
    std::vector<char> info(size);
    if (!GetFileVersionInfoW(file, 0, size, info.data())) return;
    // The first translation names the block of strings.
    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
        length < sizeof *translation)
        return;
    for (const wchar_t* key : {L"CompanyName", L"FileDescription", L"FileVersion",
                               L"LegalCopyright", L"ProductName", L"ProductVersion"}) {
        wchar_t path[128];
        std::swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language,
                      translation->codePage, key);
        wchar_t* value = nullptr;
        if (VerQueryValueW(info.data(), path, reinterpret_cast<void**>(&value), &length))
            out += Narrow(key) + ": " + Narrow(value) + "\n";
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    if (VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length)) {
        char numbers[64];
        std::snprintf(
            numbers, sizeof numbers, "fixed: %u.%u.%u.%u\n",
            unsigned{HIWORD(fixed->dwFileVersionMS)}, unsigned{LOWORD(fixed->dwFileVersionMS)},
            unsigned{HIWORD(fixed->dwFileVersionLS)}, unsigned{LOWORD(fixed->dwFileVersionLS)});
        out += numbers;
    }
}

BOOL CALLBACK TakeFirst(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR first) {
    *reinterpret_cast<LPWSTR*>(first) = name;
    return FALSE;
}

const void* ResourceData(HMODULE module, LPCWSTR type, LPCWSTR name, DWORD* size) {
    HRSRC found = FindResourceW(module, name, type);
    if (found == nullptr) return nullptr;
    *size = SizeofResource(module, found);
    return LockResource(LoadResource(module, found));
}

void FirstIcon(HMODULE module) {
    LPWSTR first = nullptr;
    EnumResourceNamesW(module, kGroupIcon, TakeFirst, reinterpret_cast<LONG_PTR>(&first));
    DWORD size = 0;
    const auto* group = static_cast<const BYTE*>(ResourceData(module, kGroupIcon, first, &size));
    if (group == nullptr || size < 6) return;
    // A group: reserved, type and count (three WORDs), then 14 bytes for each image: width,
    // height (0 for 256), colours, reserved, planes, bits, bytes (a DWORD) and the icon's id.
    const int count = group[4] | group[5] << 8;
    out += "icons:";
    for (int i = 0; i < count && 6 + 14 * (i + 1) <= static_cast<int>(size); ++i) {
        const BYTE* entry = group + 6 + 14 * i;
        const int width = entry[0] == 0 ? 256 : entry[0];
        const WORD id = static_cast<WORD>(entry[12] | entry[13] << 8);
        DWORD imageSize = 0;
        const auto* image =
            static_cast<const BYTE*>(ResourceData(module, kIcon, MAKEINTRESOURCEW(id), &imageSize));
        const bool png = image != nullptr && imageSize >= 4 && image[1] == 'P' && image[2] == 'N' &&
                         image[3] == 'G';
        out += ' ';
        out += std::to_string(width);
        if (png) out += "png";
    }
    out += "\n";
}

// The manifest's settings that change how Windows treats the program, as "name: value".
void ManifestSettings(const char* manifest, DWORD size) {
    const std::string text(manifest, size);
    for (const char* name : {"dpiAware", "dpiAwareness", "longPathAware", "activeCodePage"}) {
        const std::string open = std::string("<") + name + " ";
        const std::size_t at = text.find(open);
        if (at == std::string::npos) continue;
        const std::size_t from = text.find('>', at) + 1;
        out += std::string(name) + ": " + text.substr(from, text.find('<', from) - from) + "\n";
    }
}

// The subsystem and system versions of the PE header, which Windows compares with its own
// when it starts the program.
void HeaderVersions(const wchar_t* file) {
    std::ifstream in(file, std::ios::binary);
    char header[4096] = {};
    in.read(header, sizeof header);
    IMAGE_DOS_HEADER dos;
    std::memcpy(&dos, header, sizeof dos);
    if (dos.e_magic != IMAGE_DOS_SIGNATURE || dos.e_lfanew < 0 ||
        dos.e_lfanew + sizeof(IMAGE_NT_HEADERS64) > sizeof header)
        return;
    IMAGE_NT_HEADERS64 nt;
    std::memcpy(&nt, header + dos.e_lfanew, sizeof nt);
    if (nt.Signature != IMAGE_NT_SIGNATURE) return;
    const IMAGE_OPTIONAL_HEADER64& optional = nt.OptionalHeader;
    out += "subsystem: " + std::to_string(optional.MajorSubsystemVersion) + "." +
           std::to_string(optional.MinorSubsystemVersion) +
           "\nsystem: " + std::to_string(optional.MajorOperatingSystemVersion) + "." +
           std::to_string(optional.MinorOperatingSystemVersion) + "\n";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    HMODULE module = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return 1;
    VersionStrings(argv[1]);
    FirstIcon(module);
    DWORD size = 0;
    const auto* manifest =
        static_cast<const char*>(ResourceData(module, kManifest, MAKEINTRESOURCEW(1), &size));
    out += std::string("manifest: ") + (manifest != nullptr ? "yes" : "no") + "\n";
    if (manifest != nullptr) ManifestSettings(manifest, size);
    HeaderVersions(argv[1]);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), out.data(), static_cast<DWORD>(out.size()), &written,
              nullptr);
    return 0;
}
