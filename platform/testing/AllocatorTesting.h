#ifndef _ALLOCATOR_TESTING_H
#define _ALLOCATOR_TESTING_H

// Test helpers for the small-object allocator behind messages, rows and
// fields; never used by the system itself.
namespace AllocatorTesting {

// While set, the allocator acts as if the system had no memory left: it
// refuses new chunks and blocks larger than its classes, and hands out only
// blocks it already holds free.
void SetSystemMemoryExhausted(bool exhausted);

// Bytes of heap in use, freed blocks not counted (nor, under
// AddressSanitizer, those it holds back in quarantine).
long long HeapInUse();

}

#endif
