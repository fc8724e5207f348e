// Memory for the run's growing lists, and giving memory that the process has freed back to
// the system.
#pragma once

#include <cstddef>

namespace platform {

// Grows `block` (null, or of `oldBytes`) to `newBytes`, more than `oldBytes`, keeping its contents.
// A block of kMappedBlockBytes or more is mapped from the system on its own, so that freeing it
// gives it back at once: the allocator would otherwise keep it once it had raised its own threshold
// for mapping, and a dialog that runs again and again would keep hundreds of megabytes. Null, with
// `block` unchanged, when memory ran out.
inline constexpr std::size_t kMappedBlockBytes = 256 * 1024;
void* GrowBlock(void* block, std::size_t oldBytes, std::size_t newBytes);
// Frees a block of `bytes` from GrowBlock.
void FreeBlock(void* block, std::size_t bytes);

// Returns the free pages of the heap to the system, so that storage a large run took and then
// freed does not stay counted against the process. Does nothing where the allocator gives
// freed memory back by itself.
void ReturnFreedMemory();

}  // namespace platform
