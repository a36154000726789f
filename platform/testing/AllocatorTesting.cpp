#include <AllocatorTesting.h>

#include <Message.h>
#include <SmallAllocator.h>

#include <new>


void
AllocatorTesting::SetSystemMemoryExhausted(bool exhausted)
{
	BSmallAllocator::SetExhausted(exhausted);
}


AllocatorTesting::MessageShortage::MessageShortage()
{
	SetSystemMemoryExhausted(true);
	while (void* block = BMessage::operator new(sizeof(BMessage), std::nothrow))
		fHeld.push_back(block);
}


AllocatorTesting::MessageShortage::~MessageShortage()
{
	SetSystemMemoryExhausted(false);
	for (void* block : fHeld)
		BMessage::operator delete(block, sizeof(BMessage));
}
