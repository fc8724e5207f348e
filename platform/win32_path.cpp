// Win32 path forming: the text work of wide_path.h and GetFullPathNameW for relative paths;
// and opening a path for its attributes.
#include "win32_path.h"

namespace platform {

namespace {

char16_t* Units(wchar_t* text) { return reinterpret_cast<char16_t*>(text); }

}  // namespace

bool ToWidePath(const char* path, WidePath* out) {
    WidePath given;
    if (!Utf8ToUtf16(path, Units(given.text), kWidePathCapacity, &given.length) ||
        given.length == 0) {
        return false;
    }
    const PathAnchor anchor = AnchorOf(Units(given.text));
    const bool full = anchor == PathAnchor::Drive || anchor == PathAnchor::Unc;
    if (anchor == PathAnchor::Verbatim || (full && given.length < kLongPathFrom)) {
        *out = given;
        return true;
    }
    // Relative or long: the full path decides the length, and the \\?\ form needs it anyway,
    // since that form turns off the resolving of "." and ".." and of the current folder.
    WidePath resolved;
    const DWORD written = GetFullPathNameW(given.text, kWidePathCapacity, resolved.text, nullptr);
    if (written == 0 || written >= kWidePathCapacity) return false;
    if (!FormLongPath(Units(resolved.text), Units(out->text), kWidePathCapacity)) return false;
    out->length = 0;
    while (out->text[out->length] != L'\0') ++out->length;
    return true;
}

// FILE_FLAG_BACKUP_SEMANTICS lets a folder be opened.
HANDLE OpenForAttributes(const wchar_t* path, DWORD extraFlags) {
    return CreateFileW(path, FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS | extraFlags, nullptr);
}

}  // namespace platform
