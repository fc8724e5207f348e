// One reader per spinning disk, the Verify side's on a thread of its own.
#include "spinning_reader.h"

#include "atomic_wait.h"
#include "run_threads.h"

using platform::InputFile;
using platform::WaitWhileEqual;
using platform::WakeAllWaiters;

SpinningReader::SpinningReader(bool sidesAtOnce) {
    if (Ready() && sidesAtOnce) {
        beside_ = StartThread(thread_, [this] { ReadVerifySide(); });
    }
}

SpinningReader::~SpinningReader() {
    if (beside_) {
        state_.store(kQuit);
        WakeAllWaiters(state_);
        thread_.join();
    }
}

void SpinningReader::ReadVerifySide() {
    for (;;) {
        int state = state_.load();
        while (state != kAsked && state != kQuit) {
            WaitWhileEqual(state_, state);
            state = state_.load();
        }
        if (state == kQuit) return;
        count_ = file_->Read(VerifyBlock(), kSpinningBlockBytes);
        state_.store(kDone);
        WakeAllWaiters(state_);
    }
}

void SpinningReader::ReadPass(InputFile& base, InputFile& verify, std::size_t& baseCount,
                              std::size_t& verifyCount) {
    if (!beside_) {
        baseCount = base.Read(BaseBlock(), kSpinningBlockBytes);
        verifyCount = verify.Read(VerifyBlock(), kSpinningBlockBytes);
        return;
    }
    file_ = &verify;
    state_.store(kAsked);
    WakeAllWaiters(state_);
    baseCount = base.Read(BaseBlock(), kSpinningBlockBytes);
    for (int state = state_.load(); state != kDone; state = state_.load())
        WaitWhileEqual(state_, state);
    verifyCount = count_;
    state_.store(kIdle);
}
