// Save Report, the same in every front end: the menus' entry and Ctrl+S.
#pragma once

namespace dialog {

class DialogHost;

// Before any run, tells kNoReportYet. Otherwise asks where to save (AskSaveDestination,
// titled kSaveReportTitle, with SuggestedReportName for the run's start) and saves every line
// of the run there (reportSpool().SaveTo); a save that failed is told with its reason.
void SaveReport(DialogHost& host);

}  // namespace dialog
