/*
 * Routes field memory through BSmallAllocator; the virtual destructor makes delete pass the
 * derived class's size.
 */
#include "Field.h"

#include <SmallAllocator.h>

BField::BField()
{
}


BField::~BField()
{
}


void*
BField::operator new(size_t size) noexcept
{
	return BSmallAllocator::Allocate(size);
}


void
BField::operator delete(void* field, size_t size)
{
	BSmallAllocator::Free(field, size);
}
