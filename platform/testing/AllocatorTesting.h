#ifndef _ALLOCATOR_TESTING_H
#define _ALLOCATOR_TESTING_H

#include <vector>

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

// While it lives, no BMessage can be made on the thread that made it: the
// system's memory counts as exhausted and every free block a message would
// take, that thread's and the shared ones, is held. Other threads still
// have the blocks they hold themselves.
class MessageShortage {
public:
	MessageShortage();
	~MessageShortage();

private:
	MessageShortage(const MessageShortage&) = delete;
	MessageShortage& operator=(const MessageShortage&) = delete;

	std::vector<void*> fHeld;
};

}

#endif
