// Read buffers on Windows: aligned for unbuffered reads (large pages need a privilege that a
// verification has no business asking for).
#include <new>

#include "input_file.h"
#include "read_buffer.h"

namespace platform {

ReadBuffer::ReadBuffer(std::size_t bytes) {
    data_ = static_cast<char*>(
        ::operator new (bytes, std::align_val_t{kDeviceAlignment}, std::nothrow));
}

ReadBuffer::~ReadBuffer() { ::operator delete (data_, std::align_val_t{kDeviceAlignment}); }

}  // namespace platform
