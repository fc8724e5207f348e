#include "desktop_font.h"

#include <cstring>
#include <cwchar>

namespace {

// An extended dialog template: its fixed header, then the menu, the window class and the
// caption (each a string, or an ordinal), then with DS_SETFONT the font: point size, weight,
// italic and character set, and the face; its controls start at the next DWORD boundary.
constexpr std::size_t kHeaderWords = 13;  // dlgVer, signature, helpID, exStyle, style, ...
constexpr std::size_t kStyleWord = 6;     // the style's low word, after dlgVer ... exStyle

// The words past a string or ordinal that starts at `at`, or 0 past the end.
std::size_t PastStringOrOrdinal(const WORD* words, std::size_t count, std::size_t at) {
    if (at >= count) return 0;
    if (words[at] == 0xFFFF) return at + 2;
    while (at < count && words[at] != 0) ++at;
    return at < count ? at + 1 : 0;
}

}  // namespace

std::vector<WORD> TemplateInDesktopFont(HINSTANCE instance, int number) {
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(number), MAKEINTRESOURCEW(5));
    HGLOBAL loaded = found != nullptr ? LoadResource(instance, found) : nullptr;
    const auto* words =
        loaded != nullptr ? static_cast<const WORD*>(LockResource(loaded)) : nullptr;
    const std::size_t count = found != nullptr ? SizeofResource(instance, found) / sizeof(WORD) : 0;
    if (words == nullptr || count < kHeaderWords || words[0] != 1 || words[1] != 0xFFFF) return {};
    if ((words[kStyleWord] & DS_SETFONT) == 0) return {};
    std::size_t at = PastStringOrOrdinal(words, count, kHeaderWords);  // the menu
    at = at != 0 ? PastStringOrOrdinal(words, count, at) : 0;          // the window class
    at = at != 0 ? PastStringOrOrdinal(words, count, at) : 0;          // the caption
    const std::size_t font = at;
    at = at != 0 ? PastStringOrOrdinal(words, count, at + 3) : 0;  // size, weight, etc.
    if (at == 0) return {};
    const std::size_t controls = (at + 1) & ~std::size_t{1};  // a DWORD boundary

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return {};
    const LOGFONTW& message = metrics.lfMessageFont;
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    const int height = message.lfHeight < 0 ? -message.lfHeight : message.lfHeight;
    const int points = MulDiv(height, 72, dpi);
    if (points <= 0 || message.lfFaceName[0] == L'\0') return {};

    std::vector<WORD> patched(words, words + font);
    patched.push_back(static_cast<WORD>(points));
    patched.push_back(static_cast<WORD>(message.lfWeight));
    patched.push_back(static_cast<WORD>(message.lfItalic | (message.lfCharSet << 8)));
    const std::size_t face = std::wcslen(message.lfFaceName);
    patched.insert(patched.end(), message.lfFaceName, message.lfFaceName + face);
    patched.push_back(0);
    if (patched.size() % 2 != 0) patched.push_back(0);  // the controls on a DWORD boundary
    patched.insert(patched.end(), words + controls, words + count);
    return patched;
}
