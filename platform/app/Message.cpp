/*
 * Stores a message's named, typed fields, each in one allocated block: the padded name, then its
 * items. Adding goes through ReserveItem(), which finds or creates the field, makes room and
 * returns where the bytes belong. Finding, replacing and removing an item go through LocateItem(),
 * which turns name, type and index into an offset. The typed families, strings and refs are thin
 * layers over these two. The first few Field records sit inside the message; a larger array comes
 * from malloc(). Pointers from FindData() and FindString() lead into a field's block and last
 * until that field is changed or removed.
 */
#include <Message.h>

#include <EntryRef.h>
#include <Point.h>
#include <Rect.h>
#include <SmallAllocator.h>
#include <String.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

// Item layout inside a field's block: fixed-size items follow one another;
// a variable-size item is an 8-byte header holding its size, then its bytes
// padded to 8, so every item starts 8-aligned.
const uint32 kItemHeaderSize = 8;

inline uint32
Align8(uint32 size)
{
	return (size + 7) & ~uint32(7);
}


// The name and its NUL are padded to 8: a 4-letter name puts the first item at offset 8, an
// 8-letter one at 16.
inline uint32
ItemsOffset(uint32 nameLength)
{
	return Align8(nameLength + 1);
}


// A 5-byte item takes 8 + 8 = 16 bytes, an empty one just its header.
inline uint32
VariableItemSpace(uint32 size)
{
	return kItemHeaderSize + Align8(size);
}


inline uint32
ReadSize(const uint8* header)
{
	uint32 size;
	memcpy(&size, header, sizeof(size));
	return size;
}


inline void
WriteHeader(uint8* header, uint32 size)
{
	memset(header, 0, kItemHeaderSize);
	memcpy(header, &size, sizeof(size));
}


// A message is built on one thread and freed on another, often while the
// first builds the next one. Its blocks come in whole pairs of cache lines,
// which processors fetch together, so the two threads never work on one
// pair at the same time.
const size_t kLinePair = 128;


// Rounds up to whole pairs: 1 to 128 bytes become 128, 129 become 256. The mask works because
// kLinePair is a power of two.
inline size_t
InLinePairs(size_t size)
{
	return (size + kLinePair - 1) & ~(kLinePair - 1);
}


inline uint32
CapacityOf(size_t usable)
{
	return uint32(usable < UINT32_MAX ? usable : UINT32_MAX);
}


// The type code of each typed family of Add, Find, Replace and Has.
template<typename T>
constexpr type_code
TypeCodeOf()
{
	if constexpr (std::is_pointer_v<T>)
		return B_POINTER_TYPE;
	else if constexpr (std::is_same_v<T, bool>)
		return B_BOOL_TYPE;
	else if constexpr (std::is_same_v<T, BPoint>)
		return B_POINT_TYPE;
	else if constexpr (std::is_same_v<T, BRect>)
		return B_RECT_TYPE;
	else if constexpr (std::is_floating_point_v<T>)
		return sizeof(T) == sizeof(float) ? B_FLOAT_TYPE : B_DOUBLE_TYPE;
	else {
		// Unsigned integers stop the build here, so that none is stored under a signed type code.
		static_assert(std::is_integral_v<T> && std::is_signed_v<T>);
		switch (sizeof(T)) {
			case 1:
				return B_INT8_TYPE;
			case 2:
				return B_INT16_TYPE;
			case 4:
				return B_INT32_TYPE;
			default:
				return B_INT64_TYPE;
		}
	}
}

}


BMessage::BMessage() :
	what(0)
{
	InitEmpty();
}


BMessage::BMessage(uint32 command) :
	what(command)
{
	InitEmpty();
}


BMessage::BMessage(const BMessage& other) :
	what(other.what)
{
	InitEmpty();
	fInitStatus = CopyFrom(other);
}


BMessage::~BMessage()
{
	FreeFields();
}


BMessage&
BMessage::operator=(const BMessage& other)
{
	if (this == &other)
		return *this;

	FreeFields();
	InitEmpty();
	what = other.what;
	fInitStatus = CopyFrom(other);
	return *this;
}


// Being noexcept, it makes a plain new expression yield NULL when the allocator returns NULL,
// without running the constructor; callers must test the pointer.
void*
BMessage::operator new(size_t size) noexcept
{
	return BSmallAllocator::Allocate(InLinePairs(size));
}


void*
BMessage::operator new(size_t size, const std::nothrow_t&) noexcept
{
	return BSmallAllocator::Allocate(InLinePairs(size));
}


void*
BMessage::operator new(size_t, void* where) noexcept
{
	return where;
}


void
BMessage::operator delete(void* block, size_t size) noexcept
{
	BSmallAllocator::Free(block, InLinePairs(size));
}


void
BMessage::operator delete(void* block, const std::nothrow_t&) noexcept
{
	// Only a constructor that throws would get here, and none does. A
	// subclass's block is at least this large, so naming this size puts it
	// in a class it fills, never in one too small for it.
	BSmallAllocator::Free(block, InLinePairs(sizeof(BMessage)));
}


void
BMessage::operator delete(void*, void*) noexcept
{
}


// Frees nothing: blocks held before must be released first, as operator= does. The queue link must
// name this object, so it is set here and not copied. fReplyTo is left as it is.
void
BMessage::InitEmpty()
{
	fFields = fInlineFields;
	fFieldCount = 0;
	fFieldCapacity = kInlineFields;
	fQueueLink.fNext.store(NULL, std::memory_order_relaxed);
	fQueueLink.fMessage = this;
	fTarget = NULL;
	fTargetToken = 0;
	fFlags = 0;
	fInitStatus = B_OK;
}


// Needs a message without fields, as InitEmpty() leaves it. Target and flags are not copied, so a
// copy does not count as delivered.
status_t
BMessage::CopyFrom(const BMessage& other)
{
	// All fields or none: a copy missing one would pass for the original.
	if (other.fFieldCount > fFieldCapacity) {
		Field* fields = static_cast<Field*>(
			malloc(other.fFieldCount * sizeof(Field)));
		if (fields == NULL)
			return B_NO_MEMORY;
		fFields = fields;
		fFieldCapacity = other.fFieldCount;
	}
	for (int32 i = 0; i < other.fFieldCount; i++) {
		const Field& source = other.fFields[i];
		size_t usable;
		uint8* data = static_cast<uint8*>(
			BSmallAllocator::Allocate(InLinePairs(source.fSize), &usable));
		if (data == NULL) {
			FreeFields();
			return B_NO_MEMORY;
		}
		memcpy(data, source.fData, source.fSize);
		// Counted only once its block exists, so FreeFields() after a later failure frees just the
		// blocks copied so far. The assignment brings over the source's data pointer too, which
		// the next lines replace.
		Field& field = fFields[fFieldCount++];
		field = source;
		field.fData = data;
		field.fCapacity = CapacityOf(usable);
	}
	fReplyTo = other.fReplyTo;
	return B_OK;
}


// Leaves a valid empty message, so a second call, such as the destructor's after a failed copy,
// frees nothing twice. The command and reply address stay.
void
BMessage::FreeFields()
{
	for (int32 i = 0; i < fFieldCount; i++)
		BSmallAllocator::Free(fFields[i].fData, fFields[i].fCapacity);
	if (fFields != fInlineFields)
		free(fFields);
	fFields = fInlineFields;
	fFieldCount = 0;
	fFieldCapacity = kInlineFields;
}


// Names are unique because ReserveItem() creates a field only when this search finds none.
// Comparing lengths first rules out prefixes: "size" does not match "sizes".
BMessage::Field*
BMessage::FindField(const char* name) const
{
	if (name == NULL)
		return NULL;
	size_t length = strlen(name);
	for (int32 i = 0; i < fFieldCount; i++) {
		Field* field = &fFields[i];
		if (field->fNameLength != length)
			continue;
		// Names are short: a plain loop beats a call to memcmp.
		const uint8* stored = field->fData;
		size_t j = 0;
		while (j < length && stored[j] == uint8(name[j]))
			j++;
		if (j == length)
			return field;
	}
	return NULL;
}


// Adds a field with its name but no items; ReserveItem() puts in the first. countHint only sizes
// the block: ten 4-byte items under a 4-letter name ask for 8 + 40 = 48 bytes, rounded up to 128.
BMessage::Field*
BMessage::CreateField(const char* name, size_t nameLength, type_code type,
	bool fixedSize, uint32 itemSize, uint32 countHint, uint32 firstSize)
{
	// Growing the array moves the Field records, so Field pointers taken earlier are stale
	// afterwards.
	if (fFieldCount == fFieldCapacity) {
		int32 capacity = fFieldCapacity * 2;
		Field* fields = static_cast<Field*>(malloc(capacity * sizeof(Field)));
		if (fields == NULL)
			return NULL;
		memcpy(fields, fFields, fFieldCount * sizeof(Field));
		if (fFields != fInlineFields)
			free(fFields);
		fFields = fields;
		fFieldCapacity = capacity;
	}

	// Most fields hold one item: size the block for exactly what the caller
	// announced.
	uint32 offset = ItemsOffset(nameLength);
	// Computed in 64 bits because firstSize times countHint can pass 32; a hint too large for a
	// block fails the call.
	uint64 capacity = uint64(offset) + uint64(firstSize) * countHint;
	if (capacity > UINT32_MAX)
		return NULL;
	size_t usable;
	uint8* data = static_cast<uint8*>(
		BSmallAllocator::Allocate(InLinePairs(capacity), &usable));
	if (data == NULL)
		return NULL;
	// Zeroing the name area supplies the NUL that GetInfo() relies on when it hands out the name.
	memset(data, 0, offset);
	memcpy(data, name, nameLength);

	Field* field = &fFields[fFieldCount++];
	field->fData = data;
	field->fSize = offset;
	field->fCapacity = CapacityOf(usable);
	field->fType = type;
	field->fCount = 0;
	field->fItemSize = fixedSize ? itemSize : 0;
	field->fNameLength = uint16(nameLength);
	field->fFixedSize = fixedSize;
	return field;
}


// Doubles the capacity so that repeated adds copy seldom, or takes what is needed if that is more:
// from 128, a need of 136 asks for 256, and a need of 400 asks for 400, rounded up to 512. On
// failure the old block stays intact.
bool
BMessage::GrowField(Field* field, uint64 needed)
{
	uint64 capacity = uint64(field->fCapacity) * 2;
	if (capacity < needed || capacity > UINT32_MAX)
		capacity = needed;
	size_t usable;
	uint8* data = static_cast<uint8*>(
		BSmallAllocator::Allocate(InLinePairs(capacity), &usable));
	if (data == NULL)
		return false;
	memcpy(data, field->fData, field->fSize);
	BSmallAllocator::Free(field->fData, field->fCapacity);
	field->fData = data;
	field->fCapacity = CapacityOf(usable);
	return true;
}


// Closes the gap to keep the other fields in order. Afterwards the pointer passed in no longer
// refers to the deleted field, and the indexes GetInfo() takes shift down for later ones.
void
BMessage::DeleteField(Field* field)
{
	BSmallAllocator::Free(field->fData, field->fCapacity);
	int32 index = field - fFields;
	memmove(field, field + 1, (fFieldCount - index - 1) * sizeof(Field));
	fFieldCount--;
}


// Makes room for one item and returns its address. The item already counts by then, so the caller
// must fill in its bytes. If the field exists, its own layout decides and isFixedSize is ignored.
status_t
BMessage::ReserveItem(const char* name, type_code type, ssize_t numBytes,
	bool isFixedSize, int32 count, void** item)
{
	// Half the 32-bit range as the limit keeps size, padding and header from wrapping in
	// VariableItemSpace().
	if (name == NULL || name[0] == '\0' || numBytes < 0
		|| uint64(numBytes) > UINT32_MAX / 2)
		return B_BAD_VALUE;
	// B_ANY_TYPE is the wildcard for lookups, so no field may be stored with it.
	if (type == B_ANY_TYPE)
		return B_BAD_TYPE;
	size_t nameLength = strlen(name);
	if (nameLength > B_FIELD_NAME_LENGTH)
		return B_BAD_VALUE;

	uint32 size = uint32(numBytes);
	Field* field = FindField(name);
	if (field == NULL) {
		uint32 space = isFixedSize ? size : VariableItemSpace(size);
		field = CreateField(name, nameLength, type, isFixedSize, size,
			count > 1 ? uint32(count) : 1, space);
		if (field == NULL)
			return B_NO_MEMORY;
	} else {
		if (field->fType != type)
			return B_BAD_TYPE;
		if (field->fFixedSize && field->fItemSize != size)
			return B_BAD_VALUE;
	}

	uint32 space = field->fFixedSize ? size : VariableItemSpace(size);
	uint64 needed = uint64(field->fSize) + space;
	if (needed > UINT32_MAX) {
		// Only a field created by this call has no items yet; it goes again, so that no name is
		// left with a count of zero.
		if (field->fCount == 0)
			DeleteField(field);
		return B_NO_MEMORY;
	}
	if (needed > field->fCapacity && !GrowField(field, needed)) {
		if (field->fCount == 0)
			DeleteField(field);
		return B_NO_MEMORY;
	}

	// With 24 bytes in use, a 5-byte variable-size item gets its header at 24 and its bytes at 32,
	// and fSize becomes 40.
	uint8* start = field->fData + field->fSize;
	if (!field->fFixedSize) {
		WriteHeader(start, size);
		// Zero the padding so copies and compares see defined bytes.
		memset(start + kItemHeaderSize, 0, Align8(size));
		start += kItemHeaderSize;
	}
	field->fSize += space;
	field->fCount++;
	*item = start;
	return B_OK;
}


// The offset returned is that of the item's bytes, past a variable-size item's header. The outputs
// are set only on success.
status_t
BMessage::LocateItem(const char* name, type_code type, int32 index,
	Field** _field, uint32* _offset, uint32* _size) const
{
	Field* field = FindField(name);
	if (field == NULL)
		return B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && field->fType != type)
		return B_BAD_TYPE;
	if (index < 0 || index >= field->fCount)
		return B_BAD_INDEX;

	uint32 offset = ItemsOffset(field->fNameLength);
	uint32 size;
	if (field->fFixedSize) {
		size = field->fItemSize;
		offset += uint32(index) * size;
	} else {
		// Each header must be read to reach the next item. After a 4-letter name, a 5-byte item 0
		// has its header at 8, so item 1 has its header at 24 and its bytes at 32.
		for (int32 i = 0; i < index; i++)
			offset += VariableItemSpace(ReadSize(field->fData + offset));
		size = ReadSize(field->fData + offset);
		offset += kItemHeaderSize;
	}
	*_field = field;
	*_offset = offset;
	*_size = size;
	return B_OK;
}


status_t
BMessage::GetInfo(const char* name, type_code* typeFound,
	int32* countFound) const
{
	Field* field = FindField(name);
	if (field == NULL)
		return name == NULL ? B_BAD_VALUE : B_NAME_NOT_FOUND;
	if (typeFound != NULL)
		*typeFound = field->fType;
	if (countFound != NULL)
		*countFound = field->fCount;
	return B_OK;
}


status_t
BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
	Field* field = FindField(name);
	if (field == NULL)
		return name == NULL ? B_BAD_VALUE : B_NAME_NOT_FOUND;
	if (typeFound != NULL)
		*typeFound = field->fType;
	if (fixedSize != NULL)
		*fixedSize = field->fFixedSize;
	return B_OK;
}


// The index counts only fields of the requested type: with fields int32, string, int32, index 1 of
// B_INT32_TYPE is the third field. The name returned lies in the field's block and lasts no longer
// than it.
status_t
BMessage::GetInfo(type_code typeRequested, int32 index, const char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	int32 seen = 0;
	for (int32 i = 0; i < fFieldCount; i++) {
		const Field& field = fFields[i];
		if (typeRequested != B_ANY_TYPE && field.fType != typeRequested)
			continue;
		if (seen++ != index)
			continue;
		if (nameFound != NULL)
			*nameFound = reinterpret_cast<const char*>(field.fData);
		if (typeFound != NULL)
			*typeFound = field.fType;
		if (countFound != NULL)
			*countFound = field.fCount;
		return B_OK;
	}
	// B_BAD_TYPE means that nothing matched, which includes B_ANY_TYPE on an empty message;
	// B_BAD_INDEX means too few matched.
	return seen == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}


status_t
BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
	type_code* typeFound, int32* countFound) const
{
	const char* name;
	status_t status = GetInfo(typeRequested, index, &name, typeFound,
		countFound);
	if (status == B_OK && nameFound != NULL)
		*nameFound = const_cast<char*>(name);
	return status;
}


int32
BMessage::CountNames(type_code type) const
{
	if (type == B_ANY_TYPE)
		return fFieldCount;
	int32 count = 0;
	for (int32 i = 0; i < fFieldCount; i++) {
		if (fFields[i].fType == type)
			count++;
	}
	return count;
}


bool
BMessage::IsEmpty() const
{
	return fFieldCount == 0;
}


status_t
BMessage::MakeEmpty()
{
	FreeFields();
	fInitStatus = B_OK;
	return B_OK;
}


// Tells whether the copy constructor or the last assignment ran out of memory, which left the
// message without fields. MakeEmpty() clears the error.
status_t
BMessage::InitCheck() const
{
	return fInitStatus;
}


// The data must not point into the same field: growing it frees the old block before the bytes are
// copied.
status_t
BMessage::AddData(const char* name, type_code type, const void* data,
	ssize_t numBytes, bool isFixedSize, int32 count)
{
	if (data == NULL && numBytes > 0)
		return B_BAD_VALUE;
	void* item;
	status_t status = ReserveItem(name, type, numBytes, isFixedSize, count,
		&item);
	if (status != B_OK)
		return status;
	if (numBytes > 0)
		memcpy(item, data, numBytes);
	return B_OK;
}


// The NUL is stored as part of the item, since FindString() refuses an item that does not end in
// one.
status_t
BMessage::AddString(const char* name, const char* string)
{
	if (string == NULL)
		return B_BAD_VALUE;
	return AddData(name, B_STRING_TYPE, string, strlen(string) + 1, false);
}


status_t
BMessage::AddString(const char* name, const BString& string)
{
	return AddData(name, B_STRING_TYPE, string.String(), string.Length() + 1,
		false);
}


// Flattens straight into the reserved item, so flatten() must write no more than flattened_size()
// announced.
status_t
BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	ssize_t size = ref->flattened_size();
	if (size < 0)
		return status_t(size);
	void* item;
	status_t status = ReserveItem(name, B_REF_TYPE, size, false, 1, &item);
	if (status != B_OK)
		return status;
	ref->flatten(item);
	return B_OK;
}


status_t
BMessage::RemoveData(const char* name, int32 index)
{
	Field* field;
	uint32 offset;
	uint32 size;
	status_t status = LocateItem(name, B_ANY_TYPE, index, &field, &offset,
		&size);
	if (status != B_OK)
		return name == NULL ? B_BAD_VALUE : status;
	// The last item takes the field with it, which keeps the rule that a field has at least one.
	if (field->fCount == 1) {
		DeleteField(field);
		return B_OK;
	}
	uint32 start = offset;
	uint32 space = size;
	// With 5- and 3-byte items after a 4-letter name, removing item 0 gets offset 16, steps back
	// to the header at 8 and moves item 1 down from 24 to 8; fSize drops from 40 to 24.
	if (!field->fFixedSize) {
		start -= kItemHeaderSize;
		space = VariableItemSpace(size);
	}
	memmove(field->fData + start, field->fData + start + space,
		field->fSize - start - space);
	field->fSize -= space;
	field->fCount--;
	return B_OK;
}


status_t
BMessage::RemoveName(const char* name)
{
	Field* field = FindField(name);
	if (field == NULL)
		return name == NULL ? B_BAD_VALUE : B_NAME_NOT_FOUND;
	DeleteField(field);
	return B_OK;
}


status_t
BMessage::FindData(const char* name, type_code type, const void** data,
	ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}


status_t
BMessage::FindData(const char* name, type_code type, int32 index,
	const void** data, ssize_t* numBytes) const
{
	if (data == NULL)
		return B_BAD_VALUE;
	Field* field;
	uint32 offset;
	uint32 size;
	status_t status = LocateItem(name, type, index, &field, &offset, &size);
	if (status != B_OK)
		return status;
	*data = field->fData + offset;
	if (numBytes != NULL)
		*numBytes = size;
	return B_OK;
}


status_t
BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}


status_t
BMessage::FindString(const char* name, int32 index, const char** string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_STRING_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// An item added raw need not end in a NUL; never hand it out as a string.
	if (size == 0 || static_cast<const char*>(data)[size - 1] != '\0')
		return B_BAD_DATA;
	*string = static_cast<const char*>(data);
	return B_OK;
}


status_t
BMessage::FindString(const char* name, BString* string) const
{
	return FindString(name, 0, string);
}


status_t
BMessage::FindString(const char* name, int32 index, BString* string) const
{
	if (string == NULL)
		return B_BAD_VALUE;
	const char* value;
	status_t status = FindString(name, index, &value);
	if (status == B_OK)
		string->SetTo(value);
	return status;
}


status_t
BMessage::FindRef(const char* name, entry_ref* ref) const
{
	return FindRef(name, 0, ref);
}


status_t
BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	if (ref == NULL)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_REF_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// Unflattened into a local first, so a failure leaves the caller's ref as it was.
	entry_ref found;
	status = found.unflatten(data, size);
	if (status != B_OK)
		return status;
	*ref = found;
	return B_OK;
}


// A field of another type counts as missing: the default comes back for it too.
int32
BMessage::GetInt32(const char* name, int32 defaultValue) const
{
	int32 value;
	return FindInt32(name, &value) == B_OK ? value : defaultValue;
}


bool
BMessage::GetBool(const char* name, bool defaultValue) const
{
	bool value;
	return FindBool(name, &value) == B_OK ? value : defaultValue;
}


const char*
BMessage::GetString(const char* name, const char* defaultValue) const
{
	const char* value;
	return FindString(name, &value) == B_OK ? value : defaultValue;
}


status_t
BMessage::ReplaceData(const char* name, type_code type, const void* data,
	ssize_t numBytes)
{
	return ReplaceData(name, type, 0, data, numBytes);
}


// Replaces an existing item and adds none. A fixed-size item must keep its size; a variable-size
// one may grow or shrink. The data must not point into the same field, whose bytes move before the
// copy.
status_t
BMessage::ReplaceData(const char* name, type_code type, int32 index,
	const void* data, ssize_t numBytes)
{
	if (type == B_ANY_TYPE)
		return B_BAD_TYPE;
	if ((data == NULL && numBytes > 0) || numBytes < 0
		|| uint64(numBytes) > UINT32_MAX / 2)
		return B_BAD_VALUE;
	Field* field;
	uint32 offset;
	uint32 size;
	status_t status = LocateItem(name, type, index, &field, &offset, &size);
	if (status != B_OK)
		return status;

	uint32 newSize = uint32(numBytes);
	if (field->fFixedSize) {
		if (newSize != field->fItemSize)
			return B_BAD_VALUE;
		if (newSize > 0)
			memcpy(field->fData + offset, data, newSize);
		return B_OK;
	}

	// Replacing 5 bytes with 12 takes the padded space from 8 to 16, so later items move up by 8.
	// Growing comes before any change, so running out of memory leaves the old item untouched.
	uint32 oldSpace = Align8(size);
	uint32 newSpace = Align8(newSize);
	if (newSpace > oldSpace) {
		uint64 needed = uint64(field->fSize) + newSpace - oldSpace;
		if (needed > UINT32_MAX)
			return B_NO_MEMORY;
		if (needed > field->fCapacity && !GrowField(field, needed))
			return B_NO_MEMORY;
	}
	// Taken after GrowField(), which may have moved the block. The tail must move before the item
	// is cleared, or a larger item would wipe the start of the next one.
	uint8* item = field->fData + offset;
	memmove(item + newSpace, item + oldSpace, field->fSize - offset - oldSpace);
	field->fSize = field->fSize - oldSpace + newSpace;
	memset(item, 0, newSpace);
	if (newSize > 0)
		memcpy(item, data, newSize);
	WriteHeader(item - kItemHeaderSize, newSize);
	return B_OK;
}


status_t
BMessage::ReplaceString(const char* name, const char* string)
{
	return ReplaceString(name, 0, string);
}


status_t
BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	if (string == NULL)
		return B_BAD_VALUE;
	return ReplaceData(name, B_STRING_TYPE, index, string, strlen(string) + 1);
}


status_t
BMessage::ReplaceString(const char* name, const BString& string)
{
	return ReplaceString(name, 0, string.String());
}


status_t
BMessage::ReplaceString(const char* name, int32 index, const BString& string)
{
	return ReplaceString(name, index, string.String());
}


bool
BMessage::HasData(const char* name, type_code type, int32 index) const
{
	Field* field;
	uint32 offset;
	uint32 size;
	return LocateItem(name, type, index, &field, &offset, &size) == B_OK;
}


bool
BMessage::HasString(const char* name, int32 index) const
{
	return HasData(name, B_STRING_TYPE, index);
}


bool
BMessage::HasRef(const char* name, int32 index) const
{
	return HasData(name, B_REF_TYPE, index);
}


// Stores the value's own bytes as a fixed-size item; for a pointer that is the address, not what
// it points to.
template<typename T>
status_t
BMessage::AddValue(const char* name, T value)
{
	return AddData(name, TypeCodeOf<T>(), &value, sizeof(T), true);
}


template<typename T>
status_t
BMessage::FindValue(const char* name, int32 index, T* value) const
{
	if (value == NULL)
		return B_BAD_VALUE;
	Field* field;
	uint32 offset;
	uint32 size;
	status_t status = LocateItem(name, TypeCodeOf<T>(), index, &field, &offset,
		&size);
	if (status != B_OK)
		return status;
	// AddData() does not tie a type code to a size, so a field typed B_INT32_TYPE can hold 2-byte
	// items; those are refused here.
	if (size != sizeof(T))
		return B_BAD_DATA;
	if constexpr (std::is_same_v<T, bool>) {
		// Read as a byte: any non-zero byte is true, never an invalid bool.
		*value = field->fData[offset] != 0;
	} else
		memcpy(value, field->fData + offset, sizeof(T));
	return B_OK;
}


template<typename T>
status_t
BMessage::ReplaceValue(const char* name, int32 index, T value)
{
	return ReplaceData(name, TypeCodeOf<T>(), index, &value, sizeof(T));
}


// Each typed family forwards to the templates above.
#define TYPED_FIELD_METHODS(Name, Type, FoundType) \
	status_t BMessage::Add##Name(const char* name, Type value) \
	{ \
		return AddValue(name, value); \
	} \
	status_t BMessage::Find##Name(const char* name, FoundType* value) const \
	{ \
		return FindValue(name, 0, value); \
	} \
	status_t BMessage::Find##Name(const char* name, int32 index, \
		FoundType* value) const \
	{ \
		return FindValue(name, index, value); \
	} \
	status_t BMessage::Replace##Name(const char* name, Type value) \
	{ \
		return ReplaceValue(name, 0, value); \
	} \
	status_t BMessage::Replace##Name(const char* name, int32 index, \
		Type value) \
	{ \
		return ReplaceValue(name, index, value); \
	} \
	bool BMessage::Has##Name(const char* name, int32 index) const \
	{ \
		return HasData(name, TypeCodeOf<Type>(), index); \
	}

// Pointers go in as const void* and come out as void*; TypeCodeOf() gives B_POINTER_TYPE for both,
// so they match.
TYPED_FIELD_METHODS(Int8, int8, int8)
TYPED_FIELD_METHODS(Int16, int16, int16)
TYPED_FIELD_METHODS(Int32, int32, int32)
TYPED_FIELD_METHODS(Int64, int64, int64)
TYPED_FIELD_METHODS(Bool, bool, bool)
TYPED_FIELD_METHODS(Float, float, float)
TYPED_FIELD_METHODS(Double, double, double)
TYPED_FIELD_METHODS(Pointer, const void*, void*)
TYPED_FIELD_METHODS(Point, BPoint, BPoint)
TYPED_FIELD_METHODS(Rect, BRect, BRect)

#undef TYPED_FIELD_METHODS


bool
BMessage::WasDelivered() const
{
	// BLooper::Enqueue() sets this flag on posting, before the message is dispatched.
	return (fFlags & kFlagDelivered) != 0;
}


bool
BMessage::IsSourceRemote() const
{
	return false;
}


bool
BMessage::WasDropped() const
{
	return false;
}


BMessenger
BMessage::ReturnAddress() const
{
	return fReplyTo;
}


status_t
BMessage::SendReply(uint32 command)
{
	BMessage reply(command);
	return SendReply(&reply);
}


// Without a valid return address nothing is sent. The address is not used up, so a message can be
// answered more than once.
status_t
BMessage::SendReply(BMessage* reply)
{
	if (reply == NULL)
		return B_BAD_VALUE;
	if (!fReplyTo.IsValid())
		return B_BAD_REPLY;
	return fReplyTo.SendMessage(reply);
}
