// EXIT, Escape, Enter on the default button and closing the window never end a run unasked:
// while a run is in progress they ask first, and STOP, not EXIT, is the default button.
#pragma once

namespace dialog {

class DialogHost;

inline constexpr char kStopAndExitQuestion[] = "A verification is running. Stop it and exit?";
inline constexpr char kStopAndExitAnswer[] = "Stop and exit";
inline constexpr char kGoOnAnswer[] = "Go on";

// True from VERIFY DATA until the worker has ended the run.
bool RunInProgress();

// Every way of ending the dialog calls this first: true when the dialog may end now. Idle, it
// asks nothing; during a run it asks kStopAndExitQuestion, and only kStopAndExitAnswer lets the
// dialog end, with the run asked to stop (the dialog does not wait for it).
bool MayEndDialog(DialogHost& host);

}  // namespace dialog
