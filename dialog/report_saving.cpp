/*
 * Runs Save Report as a sequence that stops at the first obstacle: without a run it warns before
 * asking anything, without a chosen destination it ends silently, and after the save only a result
 * other than Saved brings a message.
 */
#include "report_saving.h"

#include <string>

#include "dialog_host.h"
#include "report_spool.h"
#include "verify_state.h"

namespace dialog {

void SaveReport(DialogHost& host) {
    ReportSpool& spool = reportSpool();
    if (!spool.HasRun()) {
        host.Warn(kNoReportYet);
        return;
    }
    char name[64];
    SuggestedReportName(verifyState().startTime.load(), name);
    std::string destination;
    if (!host.AskSaveDestination(kSaveReportTitle, name, &destination)) return;
    std::string error;
    const ReportSpool::SaveResult result = spool.SaveTo(destination.c_str(), &error);
    if (result != ReportSpool::SaveResult::Saved)
        host.Warn(SaveFailureMessage(result, error).c_str());
}

}  // namespace dialog
