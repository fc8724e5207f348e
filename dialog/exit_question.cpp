// Asking before a run is ended by closing the dialog.
#include "exit_question.h"

#include "dialog_host.h"
#include "verify_state.h"

namespace dialog {

bool RunInProgress() { return verifyState().running.load(std::memory_order_acquire) != 0; }

bool MayEndDialog(DialogHost& host) {
    if (!RunInProgress()) return true;
    if (!host.Ask(kStopAndExitQuestion, kStopAndExitAnswer, kGoOnAnswer)) return false;
    verifyState().stopRequested.store(1);
    return true;
}

}  // namespace dialog
