/*
 * Keeps the pointers in one heap array, of which the first fCount slots are in use and fCapacity
 * are allocated. Whatever adds items calls Reserve() first and changes the list only if that
 * succeeds. Removing items closes the gap but gives no memory back; the array lives until the
 * destructor. An index out of range is answered with false or null.
 */
#include <List.h>

#include <cstdlib>
#include <cstring>


// Nothing is allocated yet; count only sets the size of the first allocation, and zero or less
// means 20.
BList::BList(int32 count) :
	fItems(nullptr),
	fCount(0),
	fCapacity(0),
	fBlockSize(count > 0 ? count : 20)
{
}


BList::BList(const BList& other) :
	BList(other.fBlockSize)
{
	*this = other;
}


BList::~BList()
{
	free(fItems);
}


BList&
BList::operator=(const BList& other)
{
	if (this == &other)
		return *this;
	// On failure to allocate the list keeps its old contents.
	if (!Reserve(other.fCount))
		return *this;
	// Copying from an empty list is skipped, as its array may still be null.
	if (other.fCount > 0)
		memcpy(fItems, other.fItems, other.fCount * sizeof(void*));
	fCount = other.fCount;
	return *this;
}


bool
BList::AddItem(void* item)
{
	return AddItem(item, fCount);
}


bool
BList::AddItem(void* item, int32 index)
{
	if (index < 0 || index > fCount || !Reserve(fCount + 1))
		return false;
	// Inserting at index 1 of 3 items moves 2 pointers up; at index fCount nothing moves and the
	// item is appended.
	memmove(fItems + index + 1, fItems + index,
		(fCount - index) * sizeof(void*));
	fItems[index] = item;
	fCount++;
	return true;
}


bool
BList::AddList(const BList* list)
{
	if (list == nullptr)
		return false;
	int32 count = list->fCount;
	if (count == 0)
		return true;
	// Comparing by subtraction avoids overflowing the sum. Reserve() may move the array, so
	// list->fItems is read only afterwards, which matters when the list is added to itself.
	if (count > INT32_MAX - fCount || !Reserve(fCount + count))
		return false;
	// memmove: the list may be added to itself.
	memmove(fItems + fCount, list->fItems, count * sizeof(void*));
	fCount += count;
	return true;
}


bool
BList::RemoveItem(void* item)
{
	// Only the first occurrence goes; later duplicates stay.
	int32 index = IndexOf(item);
	if (index < 0)
		return false;
	RemoveItem(index);
	return true;
}


void*
BList::RemoveItem(int32 index)
{
	if (index < 0 || index >= fCount)
		return nullptr;
	void* item = fItems[index];
	RemoveItems(index, 1);
	return item;
}


bool
BList::RemoveItems(int32 index, int32 count)
{
	if (index < 0 || index >= fCount || count < 0)
		return false;
	// A count reaching past the end is cut: of 5 items, index 3 with count 10 removes 2.
	if (count > fCount - index)
		count = fCount - index;
	memmove(fItems + index, fItems + index + count,
		(fCount - index - count) * sizeof(void*));
	fCount -= count;
	return true;
}


bool
BList::ReplaceItem(int32 index, void* item)
{
	if (index < 0 || index >= fCount)
		return false;
	fItems[index] = item;
	return true;
}


void
BList::MakeEmpty()
{
	// The items are not freed, and the array is kept for reuse.
	fCount = 0;
}


void*
BList::ItemAt(int32 index) const
{
	if (index < 0 || index >= fCount)
		return nullptr;
	return fItems[index];
}


void*
BList::FirstItem() const
{
	return ItemAt(0);
}


void*
BList::LastItem() const
{
	// In an empty list this asks for index -1 and so returns null.
	return ItemAt(fCount - 1);
}


void**
BList::Items() const
{
	// This is the list's own array, null before the first allocation; the pointer goes stale when
	// adding items makes it grow.
	return fItems;
}


bool
BList::HasItem(const void* item) const
{
	return IndexOf(item) >= 0;
}


int32
BList::IndexOf(const void* item) const
{
	for (int32 i = 0; i < fCount; i++) {
		if (fItems[i] == item)
			return i;
	}
	return -1;
}


int32
BList::CountItems() const
{
	return fCount;
}


bool
BList::IsEmpty() const
{
	return fCount == 0;
}


bool
BList::Reserve(int32 count)
{
	if (count <= fCapacity)
		return true;

	// Doubling keeps appends amortised O(1); the block size is the floor.
	int64 capacity = fCapacity > 0 ? fCapacity : fBlockSize;
	// For 50 items, a first block of 20 grows to 40, then 80. The 64-bit type lets the doubling
	// pass INT32_MAX without overflow, and the cap below still covers any int32 count.
	while (capacity < count)
		capacity *= 2;
	if (capacity > INT32_MAX)
		capacity = INT32_MAX;
	if (static_cast<uint64>(capacity) > SIZE_MAX / sizeof(void*))
		return false;

	void** items = static_cast<void**>(
		realloc(fItems, capacity * sizeof(void*)));
	// A failed realloc() leaves the old array valid, so fItems is replaced only after this check.
	if (items == nullptr)
		return false;
	fItems = items;
	fCapacity = static_cast<int32>(capacity);
	return true;
}
