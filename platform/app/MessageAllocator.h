#ifndef _MESSAGE_ALLOCATOR_H
#define _MESSAGE_ALLOCATOR_H

#include <cstddef>

// Memory for messages and their fields. A message is built on one thread
// and freed on another (the poster's and the looper's); going through
// malloc each time makes the two fight over one arena lock per block. Here
// freed blocks collect in the freeing thread's cache and move between
// threads in batches, one lock per batch. Blocks over the largest size
// class, and every block in AddressSanitizer builds, come from malloc.
class MessageAllocator {
public:
	// NULL when out of memory; *usable receives the size that may be used.
	static void* Allocate(size_t size, size_t* usable = NULL);
	// Keeps the first oldSize bytes. NULL when out of memory, the old block
	// then still valid.
	static void* Reallocate(void* block, size_t oldSize, size_t size,
		size_t* usable = NULL);
	static void Free(void* block);
};

#endif
