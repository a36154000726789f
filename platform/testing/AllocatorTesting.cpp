/*
 * Simulates running out of memory and measures the heap for tests.
 */
#include <AllocatorTesting.h>

#include <Message.h>
#include <SmallAllocator.h>

#include <malloc.h>
#include <new>

extern "C" size_t __sanitizer_get_current_allocated_bytes()
	__attribute__((weak));


void
AllocatorTesting::SetSystemMemoryExhausted(bool exhausted)
{
	BSmallAllocator::SetExhausted(exhausted);
}


long long
AllocatorTesting::HeapInUse()
{
	// A weak symbol is NULL unless the sanitizer's runtime is linked in.
	if (__sanitizer_get_current_allocated_bytes != NULL)
		return static_cast<long long>(
			__sanitizer_get_current_allocated_bytes());
	malloc_trim(0);
	struct mallinfo2 info = mallinfo2();
	return static_cast<long long>(info.uordblks + info.hblkhd);
}


AllocatorTesting::MessageShortage::MessageShortage()
{
	SetSystemMemoryExhausted(true);
	// Ends only because new memory is refused by now; free blocks are taken until none is left.
	while (void* block = BMessage::operator new(sizeof(BMessage), std::nothrow))
		fHeld.push_back(block);
}


AllocatorTesting::MessageShortage::~MessageShortage()
{
	SetSystemMemoryExhausted(false);
	for (void* block : fHeld)
		BMessage::operator delete(block, sizeof(BMessage));
}
