// The names a screen reader gives the main dialog's controls, which both front ends use: each
// control has one of its own, a counter or field its label's, a button its caption's.
#include "control_names.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dialog_host.h"

TEST(ControlNames, EveryControlHasItsOwnName) {
    std::set<std::string> names;
    int controls = 0;
#define QORIN_NAME_OF(name, number, ...)                               \
    ++controls;                                                        \
    EXPECT_FALSE(dialog::AccessibleNameOf(number).empty()) << number;  \
    EXPECT_TRUE(names.insert(dialog::AccessibleNameOf(number)).second) \
        << dialog::AccessibleNameOf(number);
#define QORIN_SKIP(...)
    QORIN_MAIN_DIALOG_CONTROLS(QORIN_NAME_OF, QORIN_SKIP)
#undef QORIN_NAME_OF
#undef QORIN_SKIP
    EXPECT_EQ(names.size(), static_cast<std::size_t>(controls));
    EXPECT_EQ(dialog::AccessibleNameOf(4242), "");
}

TEST(ControlNames, FromTheLabelBeforeOrTheCaption) {
    struct Case {
        int number;
        const char* name;
        bool labelled;
    };
    for (const Case& c : {
             Case{dialog::kBasePathField, "Base Path (File, Disk, or Folder)", true},
             Case{dialog::kSelectBaseButton, "Select Base Path", false},
             Case{dialog::kSelectVerifyButton, "Select Verify Path", false},
             Case{dialog::kMissingFilesField, "Missing Files", true},
             Case{dialog::kElapsedTimeField, "Elapsed Time", true},  // without its ':'
             Case{dialog::kVerifyButton, "VERIFY DATA", false},      // without its '&'
             Case{dialog::kExitButton, "EXIT", false},
             Case{dialog::kReportBox, "Report", false},
             Case{dialog::kProgressBar, "Progress", false},
         }) {
        EXPECT_EQ(dialog::AccessibleNameOf(c.number), c.name);
        EXPECT_EQ(dialog::HasLabelBefore(c.number), c.labelled) << c.name;
    }
}
