// Canonical paths on Windows: the final path of an open handle, links and junctions resolved,
// in its drive-letter or UNC form.
#include <windows.h>

#include <cstring>

#include "canonical_path.h"
#include "win32_path.h"

namespace platform {

bool CanonicalPath(const char* path, char* out, std::size_t capacity) {
    WidePath wide;
    if (!ToWidePath(path, &wide)) return false;
    const HANDLE handle = OpenForAttributes(wide.text);
    if (handle == INVALID_HANDLE_VALUE) return false;
    WidePath final;
    const DWORD length = GetFinalPathNameByHandleW(handle, final.text, kWidePathCapacity, 0);
    CloseHandle(handle);
    if (length == 0 || length >= kWidePathCapacity) return false;
    // \\?\C:\x is C:\x, and \\?\UNC\server\share\x is \\server\share\x.
    const char16_t* text = reinterpret_cast<const char16_t*>(final.text);
    char16_t unc[kWidePathCapacity];
    if (std::memcmp(text, u"\\\\?\\UNC\\", 8 * sizeof(char16_t)) == 0) {
        unc[0] = u'\\';
        std::memcpy(unc + 1, text + 7, (length - 7 + 1) * sizeof(char16_t));
        text = unc;
    } else if (std::memcmp(text, u"\\\\?\\", 4 * sizeof(char16_t)) == 0) {
        text += 4;
    }
    return Utf16ToUtf8(text, out, capacity);
}

}  // namespace platform
