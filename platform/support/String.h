/*
 * Holds an editable string as a heap buffer, the length of its text and the size of the buffer,
 * which have to change together. Editing calls return the string itself so that they can be
 * chained, and so report no errors; searches return an index or an error code. String() gives a C
 * view that a later change may invalidate.
 */
#ifndef _BE_STRING_H
#define _BE_STRING_H

#include <SupportDefs.h>

// A UTF-8 byte string that owns its buffer. Lengths are in bytes.
class BString {
public:
	BString();
	BString(const char* string);
	BString(const char* string, int32 maxLength);
	BString(const BString& other);
	BString(BString&& other);
	~BString();

	BString& operator=(const BString& other);
	BString& operator=(BString&& other);
	BString& operator=(const char* string);

	BString& SetTo(const char* string);
	BString& SetTo(const char* string, int32 maxLength);

	const char* String() const;
	int32 Length() const;
	char ByteAt(int32 index) const;

	BString& Append(const BString& string);
	BString& Append(const char* string);
	BString& Append(const char* string, int32 length);
	BString& Append(char c, int32 count);
	BString& Prepend(const char* string);
	BString& Truncate(int32 newLength);
	BString& Remove(int32 from, int32 length);

	BString& operator+=(const BString& string);
	BString& operator+=(const char* string);
	BString& operator+=(char c);

	BString& operator<<(const char* string);
	BString& operator<<(const BString& string);
	BString& operator<<(char c);
	BString& operator<<(int value);
	BString& operator<<(unsigned int value);
	BString& operator<<(long value);
	BString& operator<<(unsigned long value);
	BString& operator<<(long long value);
	BString& operator<<(unsigned long long value);
	BString& operator<<(float value);

	int Compare(const BString& string) const;
	int Compare(const char* string) const;
	int ICompare(const char* string) const;

	bool operator==(const BString& string) const;
	bool operator==(const char* string) const;
	bool operator!=(const BString& string) const;
	bool operator!=(const char* string) const;
	bool operator<(const BString& string) const;
	bool operator<=(const BString& string) const;
	bool operator>(const BString& string) const;
	bool operator>=(const BString& string) const;

	int32 FindFirst(const char* string) const;
	int32 FindFirst(char c) const;
	int32 FindLast(const char* string) const;
	int32 FindLast(char c) const;

private:
	// Ensures a capacity above length; false leaves buffer and text untouched.
	bool Grow(int32 length);

	// Null while nothing has been allocated; it comes from realloc, so it goes back through free.
	char* fData;
	// Without the terminator.
	int32 fLength;
	// Bytes allocated, the terminator's included.
	int32 fCapacity;
};

// Lets a C string stand on the left of a comparison.
bool operator==(const char* a, const BString& b);
bool operator!=(const char* a, const BString& b);

#endif
