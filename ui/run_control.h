// Clearing a run's display and locking the inputs during a run. The handlers that start, watch
// and stop a run are members of CMainDlg, defined in run_control.cpp.
#pragma once

// Clears the record's counters and flags, then blanks the elapsed time, the counters and the
// report box, so that their repaint shows the default colours.
void ResetRunState();

// Enables or disables both SELECT buttons, VERIFY DATA and the two option boxes.
void EnableInputs(bool enable);
