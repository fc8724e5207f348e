// Giving memory that the process has freed back to the system.
#pragma once

// Returns the free pages of the heap to the system, so that storage a large run took and then
// freed does not stay counted against the process. Does nothing where the allocator gives
// freed memory back by itself.
void ReturnFreedMemory();
