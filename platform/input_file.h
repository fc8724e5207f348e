// Reading files for comparison: what kind of thing a path names, and a read-only file whose
// reads fill their request unless the file ends or fails, as a buffered stream's do.
#pragma once

#include <cstddef>

// What a path names, links followed. Special files are never opened for reading: opening a
// FIFO blocks, and opening some devices has effects of its own.
enum class FileKind { Missing, Regular, Directory, Fifo, Socket, CharacterDevice, BlockDevice };

FileKind QueryFileKind(const char* path);

// A regular file open for reading. Move-only; the destructor closes it.
class InputFile {
  public:
    InputFile() = default;
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens a regular file; false (nothing open) for anything else or when it cannot be opened.
    bool Open(const char* path);
    bool IsOpen() const { return fd_ >= 0; }

    // Reads up to `count` bytes. Fewer are delivered only when the file ends (AtEnd() is then
    // set) or a read fails (Failed() is then set). A read that delivers exactly the bytes that
    // were left does not set AtEnd(): the next read, delivering 0, does.
    std::size_t Read(void* buffer, std::size_t count);
    bool AtEnd() const { return atEnd_; }
    bool Failed() const { return failed_; }

  private:
    int fd_ = -1;
    bool atEnd_ = false;
    bool failed_ = false;
};
