/*
 * Stores a row's fields in slots, the inline ones first, then a spill block sized exactly for
 * fCount. SetField has Grow make room before it writes, and Slot hides which storage an index
 * falls in. The allocator is told the size when memory goes back, so fCount must keep matching the
 * block.
 */
#include "Row.h"

#include "Field.h"

#include <SmallAllocator.h>

#include <cstring>

namespace {

// Far beyond any column count; keeps a stray index from asking for
// gigabytes.
const int32 kMaxFields = 1 << 16;


size_t
SpillSize(int32 count)
{
	return static_cast<size_t>(count - BRow::kInlineFields) * sizeof(BField*);
}

}


BRow::BRow(float height) :
	fMoreFields(nullptr),
	fCount(0),
	fHeight(height)
{
	for (int32 i = 0; i < kInlineFields; i++)
		fFields[i] = nullptr;
}


BRow::~BRow()
{
	for (int32 i = 0; i < fCount; i++)
		delete *Slot(i);
	if (fMoreFields != nullptr)
		BSmallAllocator::Free(fMoreFields, SpillSize(fCount));
}


float
BRow::Height() const
{
	return fHeight;
}


status_t
BRow::SetField(BField* field, int32 logicalFieldIndex)
{
	if (logicalFieldIndex < 0 || logicalFieldIndex >= kMaxFields) {
		delete field;
		return B_BAD_INDEX;
	}
	if (logicalFieldIndex >= fCount && !Grow(logicalFieldIndex + 1)) {
		delete field;
		return B_NO_MEMORY;
	}

	BField** slot = Slot(logicalFieldIndex);
	// Setting the pointer that is already there must not delete it.
	if (*slot != field) {
		delete *slot;
		*slot = field;
	}
	return B_OK;
}


BField*
BRow::GetField(int32 logicalFieldIndex) const
{
	if (logicalFieldIndex < 0 || logicalFieldIndex >= fCount)
		return nullptr;
	return *Slot(logicalFieldIndex);
}


int32
BRow::CountFields() const
{
	return fCount;
}


// Being noexcept, a null result makes the new expression yield null instead of running the
// constructor.
void*
BRow::operator new(size_t size) noexcept
{
	return BSmallAllocator::Allocate(size);
}


void
BRow::operator delete(void* row, size_t size)
{
	BSmallAllocator::Free(row, size);
}


BField**
BRow::Slot(int32 logicalFieldIndex) const
{
	if (logicalFieldIndex < kInlineFields)
		return const_cast<BField**>(&fFields[logicalFieldIndex]);
	return &fMoreFields[logicalFieldIndex - kInlineFields];
}


bool
BRow::Grow(int32 count)
{
	if (count > kInlineFields) {
		size_t size = SpillSize(count);
		BField** more = static_cast<BField**>(BSmallAllocator::Allocate(size));
		// fCount and the old block are still untouched here, so a failed growth leaves the row as
		// it was.
		if (more == nullptr)
			return false;
		// Skipped indexes must read as empty. Setting index 8 on an empty row asks for 9 fields, 3
		// of them spilled.
		memset(more, 0, size);
		if (fMoreFields != nullptr) {
			memcpy(more, fMoreFields, SpillSize(fCount));
			BSmallAllocator::Free(fMoreFields, SpillSize(fCount));
		}
		fMoreFields = more;
	}
	fCount = count;
	return true;
}
