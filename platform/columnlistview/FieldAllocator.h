#ifndef _FIELD_ALLOCATOR_H
#define _FIELD_ALLOCATOR_H

#include <SupportDefs.h>

// Memory for rows, fields and their texts: blocks in size classes of 8 bytes
// carved from large chunks, with no header per block. A million rows cost
// little more than their objects. Each thread keeps its own free lists, so a
// block made on one thread may be freed on another; surplus and the lists of
// ended threads go back to a shared pool. Blocks larger than the biggest
// class come from the global heap. Chunks are kept for the process's life.
class BFieldAllocator {
public:
	static const size_t kMaxBlockSize = 256;

	// Never returns NULL for a size up to kMaxBlockSize unless memory is
	// exhausted.
	static void* Allocate(size_t size);
	// size must be the size given to Allocate.
	static void Free(void* block, size_t size);
};

#endif
