#ifndef _STRING_FIELD_H
#define _STRING_FIELD_H

#include <Field.h>

// Holds its own copy of a text. Texts of up to kInlineLength bytes (a MAC
// address among them) live inside the field; longer ones in one block of the
// row allocator.
class BStringField : public BField {
public:
	static const size_t kInlineLength = 23;

	// NULL is taken as the empty text. When no memory is left for a long
	// text the field holds the empty text.
	BStringField(const char* string);
	~BStringField() override;

	// Keeps the previous text and returns B_NO_MEMORY when the copy cannot
	// be made.
	status_t SetString(const char* string);
	const char* String() const;

private:
	bool IsInline() const;
	char* HeapText() const;
	uint32 HeapLength() const;
	void ReleaseText();

	// Inline: the text and its terminating zero; the last byte, zero, marks
	// it inline. Otherwise: the block's address, then its text length, and
	// kHeapMark in the last byte.
	char fText[kInlineLength + 1];
};

#endif
