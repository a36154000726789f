#include "Field.h"

#include "FieldAllocator.h"

BField::BField()
{
}


BField::~BField()
{
}


void*
BField::operator new(size_t size) noexcept
{
	return BFieldAllocator::Allocate(size);
}


void
BField::operator delete(void* field, size_t size)
{
	BFieldAllocator::Free(field, size);
}
