// Memory for large reads from the device, allocated once per reader and reused for every block.
#pragma once

#include <cstddef>

namespace platform {

// A block of memory aligned for reads from the device and, where the system gives them, held
// in huge pages. A device takes a request of at most so many memory segments (254 on a
// virtio disk, 128 on many NVMe drives), and a buffer in 4 KiB pages needs one per page: a
// request for more than about 1 MiB is then split in several. Physically contiguous huge
// pages let one request carry a block of several MiB.
class ReadBuffer {
  public:
    // Null Data() when the memory could not be had.
    explicit ReadBuffer(std::size_t bytes);
    ~ReadBuffer();
    ReadBuffer(const ReadBuffer&) = delete;
    ReadBuffer& operator=(const ReadBuffer&) = delete;

    char* Data() const { return data_; }

  private:
    char* data_ = nullptr;
};

}  // namespace platform
