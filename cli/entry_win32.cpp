// The entry point on Windows: wmain receives the arguments in UTF-16 whatever the code page,
// and the tool takes them in UTF-8, as the paths of the engine are. "/?", the way Windows
// programs are asked for their help, is --help wherever it stands (no Windows path holds a '?').
#include <string>
#include <vector>

#include "qorin_verify.h"
#include "wide_path.h"

using platform::Utf16ToUtf8;

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments(static_cast<std::size_t>(argc));
    std::vector<char*> pointers(static_cast<std::size_t>(argc) + 1, nullptr);
    for (int i = 0; i < argc; ++i) {
        const auto* wide = reinterpret_cast<const char16_t*>(argv[i]);
        std::size_t units = 0;
        while (wide[units] != u'\0') ++units;
        std::string& text = arguments[static_cast<std::size_t>(i)];
        text.resize(3 * units + 1);  // every unit takes at most three bytes
        Utf16ToUtf8(wide, text.data(), text.size());
        text.resize(std::char_traits<char>::length(text.c_str()));
        if (i > 0 && text == "/?") text = "--help";
        pointers[static_cast<std::size_t>(i)] = text.data();
    }
    return QorinVerifyMain(argc, pointers.data());
}
