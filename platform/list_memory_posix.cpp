// Memory for the growing lists, and giving freed memory back, on Linux and the GNU C library.
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "list_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

// A large block moves by a fresh mapping and a copy. The lists double as they grow, so the
// copies cost little in all; mremap would save them, but ThreadSanitizer does not follow a
// block that mremap moves and then reports races on memory another thread maps there later.
void* GrowBlock(void* block, std::size_t oldBytes, std::size_t newBytes) {
    if (newBytes < kMappedBlockBytes) return std::realloc(block, newBytes);
    void* mapped =
        mmap(nullptr, newBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    if (oldBytes > 0) std::memcpy(mapped, block, oldBytes);
    FreeBlock(block, oldBytes);
    return mapped;
}

void FreeBlock(void* block, std::size_t bytes) {
    if (bytes >= kMappedBlockBytes) {
        munmap(block, bytes);
    } else {
        std::free(block);
    }
}

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    // Freed blocks below the top of the heap are otherwise kept for later use.
    malloc_trim(0);
#endif
}

}  // namespace platform
