// The command line that shows an item in Explorer: every path goes in quoted and whole, and a
// path that Explorer would read otherwise (a quote, a control character, a path that is not
// full) is never passed on.
#include "explorer_command.h"

#include <gtest/gtest.h>

namespace {

const std::wstring kExplorer = LR"(C:\windows\explorer.exe)";

struct Case {
    const char* path;
    const wchar_t* command;  // "" when the path is refused
};

TEST(ExplorerSelectCommand, QuotesAFullPathAndRefusesAnyOther) {
    const Case cases[] = {
        {R"(C:\data\a b, c.txt)", LR"("C:\windows\explorer.exe" /select,"C:\data\a b, c.txt")"},
        {R"(C:\data\,\select,C:\x)",
         LR"("C:\windows\explorer.exe" /select,"C:\data\,\select,C:\x")"},
        {"C:/data/sub/x.txt", LR"("C:\windows\explorer.exe" /select,"C:\data\sub\x.txt")"},
        {R"(\\?\C:\long\x.txt)", LR"("C:\windows\explorer.exe" /select,"C:\long\x.txt")"},
        {R"(\\?\UNC\server\share\x.txt)",
         LR"("C:\windows\explorer.exe" /select,"\\server\share\x.txt")"},
        {R"(\\server\share\dir,1\x)",
         LR"("C:\windows\explorer.exe" /select,"\\server\share\dir,1\x")"},
        {"C:\\\xc3\x9cn\xc3\xaf\\\xe6\xbc\xa2\xe5\xad\x97.txt",
         L"\"C:\\windows\\explorer.exe\" /select,\"C:\\\u00dcn\u00ef\\\u6f22\u5b57.txt\""},
        {R"(C:\a"b\c.txt)", L""},
        {R"(C:\dir\x.txt" /root,"C:\)", L""},
        {"/select,C:\\evil", L""},
        {"/tmp/x.txt", L""},
        {R"(\data\x.txt)", L""},
        {R"(data\x.txt)", L""},
        {"C:x.txt", L""},
        {"C:\\", L""},
        {R"(C:\dir\)", L""},
        {R"(\\server\share)", L""},
        {R"(\\.\PhysicalDrive0)", L""},
        {"C:\\dir\\new\nline.txt", L""},
        {"C:\\dir\\tab\t.txt", L""},
        {"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExplorerSelectCommand(kExplorer, c.path), c.command) << c.path;
    }
}

TEST(ExplorerSelectCommand, NoCommandWithoutExplorer) {
    EXPECT_EQ(ExplorerSelectCommand(L"", R"(C:\data\x.txt)"), L"");
}

}  // namespace
