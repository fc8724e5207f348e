// Memory for the growing lists on Windows: large blocks straight from VirtualAlloc, so that
// freeing them gives them back at once; the heap gives the rest back by itself.
#include <cstdlib>
#include <cstring>

#include "list_memory.h"
#include "win32_api.h"

void* GrowBlock(void* block, std::size_t oldBytes, std::size_t newBytes) {
    if (newBytes < kMappedBlockBytes) return std::realloc(block, newBytes);
    void* mapped =
        win32::VirtualAlloc(nullptr, newBytes, win32::kMemCommitReserve, win32::kPageReadWrite);
    if (mapped == nullptr) return nullptr;
    if (oldBytes > 0) std::memcpy(mapped, block, oldBytes);
    FreeBlock(block, oldBytes);
    return mapped;
}

void FreeBlock(void* block, std::size_t bytes) {
    if (block == nullptr) return;
    if (bytes >= kMappedBlockBytes) {
        win32::VirtualFree(block, 0, win32::kMemRelease);
    } else {
        std::free(block);
    }
}

void ReturnFreedMemory() {}
