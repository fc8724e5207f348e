// The help text names disks, folders and devices as the platform it runs on names them, and
// keeps none of the other's.
#include "help_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(HelpText, ExamplesInThisPlatformsForms) {
    const std::string text(helpText);
#ifdef _WIN32
    const char* ours[] = {"Disk such as C:)", "folder (C:\\MyDocuments)", "Copy as path"};
    const char* theirs[] = {"/media", "/dev/", "/home"};
#else
    const char* ours[] = {"Disk such as /media/usb)", "folder (/home/you/Documents)", "/dev/sdb"};
    const char* theirs[] = {"C:", "\\", "Copy as path"};
#endif
    for (const char* example : ours) EXPECT_NE(text.find(example), std::string::npos) << example;
    for (const char* example : theirs) EXPECT_EQ(text.find(example), std::string::npos) << example;
    // The results window's entry names what it does, as its buttons are labelled.
    for (const char* action :
         {"Results... (Alt+R)", "Open Folder", "Copy Both Paths", "Compare...", ".jsonl"}) {
        EXPECT_NE(text.find(action), std::string::npos) << action;
    }
    EXPECT_EQ(text.find("rewritting"), std::string::npos);
    EXPECT_EQ(text.find("usefull"), std::string::npos);
}
