// The alignment rules of unbuffered reads (FILE_FLAG_NO_BUFFERING): the buffer's address, the
// byte count and the file offset must all be multiples of the volume's sector size. Windows
// fails a read that breaks them with ERROR_INVALID_PARAMETER; Wine lets it through, so these
// rules are checked by our own code and tested on every platform.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input_file.h"

namespace platform {

// True when reads aligned to kDeviceAlignment are aligned to the sector size too: a power of
// two no larger than kDeviceAlignment. Other sizes are read through the cache.
inline bool SectorSizeFits(std::size_t sector) {
    return sector > 0 && (sector & (sector - 1)) == 0 && kDeviceAlignment % sector == 0;
}

// True when an unbuffered read of `count` bytes into `buffer` at `offset` meets the rules.
inline bool IsSectorAligned(const void* buffer, std::size_t count, std::uint64_t offset,
                            std::size_t sector) {
    const auto address = reinterpret_cast<std::uintptr_t>(buffer);
    return address % sector == 0 && count % sector == 0 && offset % sector == 0;
}

}  // namespace platform
