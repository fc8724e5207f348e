// Giving freed memory back, on the GNU C library's allocator.
#include "memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReturnFreedMemory() {
#if defined(__GLIBC__)
    // Freed blocks below the top of the heap, and blocks that the allocator's adaptive mmap
    // threshold moved onto the heap after a large free, are otherwise kept for later use.
    malloc_trim(0);
#endif
}
