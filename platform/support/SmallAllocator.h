#ifndef _SMALL_ALLOCATOR_H
#define _SMALL_ALLOCATOR_H

#include <SupportDefs.h>

namespace AllocatorTesting {
void SetSystemMemoryExhausted(bool exhausted);
}

// Memory for the platform's small objects: messages and their fields, rows,
// fields and their texts. They are made by the million, often on one thread
// and freed on another, so blocks come in size classes from large chunks,
// without a header: the caller names a block's size when it frees it. Every
// thread keeps free lists of its own that trade whole batches with a shared
// pool, one lock per batch. A thread's lists go back to the pool when it
// ends, and blocks it frees later still, from its exit-time destructors, go
// to the pool directly. Chunks are kept for the process's life; their blocks
// are used again. Chunks start on a pair of cache lines, so blocks of a
// size that is a multiple of 128 bytes never share a pair.
//
// Under AddressSanitizer each block is a malloc block of its own and free
// blocks are poisoned, so overruns, uses after free and leaks are reported.
class BSmallAllocator {
public:
	// Larger blocks come from malloc and go back to free.
	static const size_t kMaxBlockSize = 4096;

	// NULL when out of memory. *usable, when asked for, receives the size
	// the caller may use; it may be passed to Free in place of size.
	static void* Allocate(size_t size, size_t* usable = NULL);
	// size is the size given to Allocate or the usable size it returned.
	static void Free(void* block, size_t size);

private:
	friend void AllocatorTesting::SetSystemMemoryExhausted(bool exhausted);

	// For tests: memory the allocator would take from the system is
	// refused, as when it has run out; free blocks are still handed out.
	static void SetExhausted(bool exhausted);
};

#endif
