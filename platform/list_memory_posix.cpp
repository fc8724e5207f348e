// Memory for the growing lists, and giving freed memory back, on Linux and the GNU C library.
#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

#include "list_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {

// A block is copied this much at a time when it moves.
constexpr std::size_t kCopyPiece = 1024 * 1024;

// Copies `bytes` of the mapped block `from` to `to`, giving each piece of `from` back to the
// system once it is copied, so that a large list that moves is never resident twice.
void CopyGivingBack(char* to, char* from, std::size_t bytes) {
    for (std::size_t at = 0; at < bytes; at += kCopyPiece) {
        const std::size_t piece = bytes - at < kCopyPiece ? bytes - at : kCopyPiece;
        std::memcpy(to + at, from + at, piece);
        madvise(from + at, piece, MADV_DONTNEED);
    }
}

}  // namespace

// A large block moves by a fresh mapping and a copy. The lists double as they grow, so the
// copies cost little in all; mremap would save them, but ThreadSanitizer does not follow a
// block that mremap moves and then reports races on memory another thread maps there later.
void* GrowBlock(void* block, std::size_t oldBytes, std::size_t newBytes) {
    if (newBytes < kMappedBlockBytes) return std::realloc(block, newBytes);
    void* mapped =
        mmap(nullptr, newBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    if (oldBytes >= kMappedBlockBytes) {
        CopyGivingBack(static_cast<char*>(mapped), static_cast<char*>(block), oldBytes);
    } else if (oldBytes > 0) {
        std::memcpy(mapped, block, oldBytes);
    }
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
