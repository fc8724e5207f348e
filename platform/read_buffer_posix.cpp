// Read buffers on POSIX, in transparent huge pages on Linux.
#include <sys/mman.h>

#include <cstdlib>

#include "read_buffer.h"

namespace platform {

namespace {

// The size of a huge page on x86-64 and of the usual one on ARM64: an alignment to it lets
// the kernel back the whole buffer with huge pages.
constexpr std::size_t kHugePageBytes = 2 * 1024 * 1024;

}  // namespace

ReadBuffer::ReadBuffer(std::size_t bytes) {
    const std::size_t size = (bytes + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
    data_ = static_cast<char*>(std::aligned_alloc(kHugePageBytes, size));
#ifdef MADV_HUGEPAGE
    // Only a hint: where huge pages are switched off or used up, the buffer keeps small ones.
    if (data_ != nullptr) madvise(data_, size, MADV_HUGEPAGE);
#endif
}

ReadBuffer::~ReadBuffer() { std::free(data_); }

}  // namespace platform
