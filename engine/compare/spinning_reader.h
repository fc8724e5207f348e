// Reading the pairs of a run from a spinning disk: one reader per device, file after file in
// list order, in large blocks, so that the disk's head streams instead of seeking.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>

#include "input_file.h"
#include "read_buffer.h"

// A spinning disk reads a few megabytes in about the time one seek takes: with both files of
// a pair on one disk, blocks this large keep the seeks between them a small part of the time.
inline constexpr std::size_t kSpinningBlockBytes = 8 * 1024 * 1024;

class SpinningReader {
  public:
    // Allocates a block for each side; with `sidesAtOnce` (Base and Verify on different
    // devices) starts the thread that reads the Verify side while the caller reads the Base.
    explicit SpinningReader(bool sidesAtOnce);
    // Ends the Verify side's thread; no pass may be under way.
    ~SpinningReader();
    SpinningReader(const SpinningReader&) = delete;
    SpinningReader& operator=(const SpinningReader&) = delete;

    // False when the blocks could not be had: the pairs are then read in the ordinary blocks.
    bool Ready() const { return blocks_.Data() != nullptr; }
    char* BaseBlock() const { return blocks_.Data(); }
    char* VerifyBlock() const { return blocks_.Data() + kSpinningBlockBytes; }

    // Reads up to kSpinningBlockBytes of each file into its block, the two at the same time
    // when the Verify side has its own thread; the counts as InputFile::Read gives them.
    void ReadPass(platform::InputFile& base, platform::InputFile& verify, std::size_t& baseCount,
                  std::size_t& verifyCount);

  private:
    enum State : int { kIdle, kAsked, kDone, kQuit };
    void ReadVerifySide();

    platform::ReadBuffer blocks_{2 * kSpinningBlockBytes};
    std::thread thread_;
    bool beside_ = false;
    // The hand-over of one Verify read: the caller writes file_ and sets kAsked, the thread
    // writes count_ and sets kDone; each store releases what was written before it.
    std::atomic<int> state_{kIdle};
    platform::InputFile* file_ = nullptr;
    std::size_t count_ = 0;
};
