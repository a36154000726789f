#include <AllocatorTesting.h>

#include <SmallAllocator.h>


void
AllocatorTesting::SetSystemMemoryExhausted(bool exhausted)
{
	BSmallAllocator::SetExhausted(exhausted);
}
