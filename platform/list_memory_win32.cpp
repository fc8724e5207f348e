// Memory for the growing lists on Windows: large blocks straight from VirtualAlloc, so that
// freeing them gives them back at once; the heap gives the rest back by itself.
#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "list_memory.h"

namespace platform {

void* GrowBlock(void* block, std::size_t oldBytes, std::size_t newBytes) {
    if (newBytes < kMappedBlockBytes) return std::realloc(block, newBytes);
    void* mapped = VirtualAlloc(nullptr, newBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (mapped == nullptr) return nullptr;
    if (oldBytes > 0) std::memcpy(mapped, block, oldBytes);
    FreeBlock(block, oldBytes);
    return mapped;
}

void FreeBlock(void* block, std::size_t bytes) {
    if (block == nullptr) return;
    if (bytes >= kMappedBlockBytes) {
        VirtualFree(block, 0, MEM_RELEASE);
    } else {
        std::free(block);
    }
}

void ReturnFreedMemory() {}

}  // namespace platform
