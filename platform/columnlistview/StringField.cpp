/*
 * Stores a text either inside the field or in an allocated block, with the last byte of fText
 * telling which. SetString makes its copy before it gives up the old text, so a failed allocation
 * changes nothing.
 */
#include "StringField.h"

#include <SmallAllocator.h>

#include <cstring>

namespace {

const char kHeapMark = 1;
const size_t kLengthOffset = sizeof(char*);

}


BStringField::BStringField(const char* string)
{
	fText[0] = '\0';
	// SetString releases the old text first, so the mark must already say inline.
	fText[kInlineLength] = '\0';
	SetString(string);
}


BStringField::~BStringField()
{
	ReleaseText();
}


status_t
BStringField::SetString(const char* string)
{
	if (string == nullptr)
		string = "";
	size_t length = strlen(string);

	if (length <= kInlineLength) {
		// The new text may be this field's own: move it before the old
		// block is released.
		char copy[kInlineLength + 1];
		memcpy(copy, string, length + 1);
		ReleaseText();
		memcpy(fText, copy, length + 1);
		fText[kInlineLength] = '\0';
		return B_OK;
	}

	// The length is stored in 32 bits, and length + 1 must fit as well.
	if (length > UINT32_MAX - 1)
		return B_NO_MEMORY;
	char* block = static_cast<char*>(BSmallAllocator::Allocate(length + 1));
	if (block == nullptr)
		return B_NO_MEMORY;
	memcpy(block, string, length + 1);

	ReleaseText();
	uint32 storedLength = static_cast<uint32>(length);
	// fText has no pointer alignment, hence memcpy.
	memcpy(fText, &block, sizeof(block));
	memcpy(fText + kLengthOffset, &storedLength, sizeof(storedLength));
	fText[kInlineLength] = kHeapMark;
	return B_OK;
}


const char*
BStringField::String() const
{
	return IsInline() ? fText : HeapText();
}


bool
BStringField::IsInline() const
{
	return fText[kInlineLength] != kHeapMark;
}


char*
BStringField::HeapText() const
{
	char* block;
	memcpy(&block, fText, sizeof(block));
	return block;
}


uint32
BStringField::HeapLength() const
{
	uint32 length;
	memcpy(&length, fText + kLengthOffset, sizeof(length));
	return length;
}


void
BStringField::ReleaseText()
{
	if (IsInline())
		return;
	// The allocator is given the size asked for: the text and its zero.
	BSmallAllocator::Free(HeapText(), HeapLength() + 1);
	fText[0] = '\0';
	fText[kInlineLength] = '\0';
}
