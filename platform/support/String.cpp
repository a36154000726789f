/*
 * Keeps text in one heap buffer that grows on demand. Copies, appends and the stream operators end
 * in SetTo or an Append with a count, which ask Grow for space, copy, and then write the
 * terminator. A source may point into the string's own buffer; Inside detects that. When Grow
 * fails the text stays as it was, and callers see this only in the length. An empty string may
 * have no buffer at all, so readers go through String or test the length first.
 */
#include <String.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <utility>

namespace {

// The length of string, but no more than maxLength bytes (all of it when
// maxLength is negative).
int32
BoundedLength(const char* string, int32 maxLength)
{
	if (string == nullptr)
		return 0;
	size_t limit = maxLength < 0 ? INT32_MAX : static_cast<size_t>(maxLength);
	return static_cast<int32>(strnlen(string, limit));
}


// Whether pointer lies in the length bytes at data (compared as addresses:
// it may point anywhere).
bool
Inside(const char* pointer, const char* data, int32 length)
{
	uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
	uintptr_t start = reinterpret_cast<uintptr_t>(data);
	// The subtraction runs only when address is at or past start, so it can't wrap.
	return data != nullptr && address >= start
		&& address - start < static_cast<uintptr_t>(length);
}

} // namespace


BString::BString() :
	fData(nullptr),
	fLength(0),
	fCapacity(0)
{
}


BString::BString(const char* string) :
	BString()
{
	SetTo(string);
}


BString::BString(const char* string, int32 maxLength) :
	BString()
{
	SetTo(string, maxLength);
}


BString::BString(const BString& other) :
	BString()
{
	SetTo(other.String(), other.fLength);
}


// Takes over the buffer and leaves other empty and ready for use, so its destructor frees nothing.
BString::BString(BString&& other) :
	fData(std::exchange(other.fData, nullptr)),
	fLength(std::exchange(other.fLength, 0)),
	fCapacity(std::exchange(other.fCapacity, 0))
{
}


BString::~BString()
{
	free(fData);
}


BString&
BString::operator=(const BString& other)
{
	if (this != &other)
		SetTo(other.String(), other.fLength);
	return *this;
}


BString&
BString::operator=(BString&& other)
{
	// Without this test a self-move would free the buffer and go on using it.
	if (this != &other) {
		free(fData);
		fData = std::exchange(other.fData, nullptr);
		fLength = std::exchange(other.fLength, 0);
		fCapacity = std::exchange(other.fCapacity, 0);
	}
	return *this;
}


BString&
BString::operator=(const char* string)
{
	return SetTo(string);
}


BString&
BString::SetTo(const char* string)
{
	return SetTo(string, -1);
}


BString&
BString::SetTo(const char* string, int32 maxLength)
{
	int32 length = BoundedLength(string, maxLength);
	if (Inside(string, fData, fLength)) {
		// A piece of ourselves: it only ever moves to the front.
		memmove(fData, string, length);
		// With "hello", SetTo(String() + 2, 2) moves "ll" to the front and ends the text at length
		// 2; no growth is needed.
		fData[length] = '\0';
		fLength = length;
		return *this;
	}
	if (!Grow(length))
		return *this;
	if (length > 0)
		memcpy(fData, string, length);
	// Grow(0) succeeds without a buffer, so there may be nowhere to put a terminator.
	if (fData != nullptr)
		fData[length] = '\0';
	fLength = length;
	return *this;
}


// Never null. The pointer is good only until the string is next changed or destroyed.
const char*
BString::String() const
{
	return fData != nullptr ? fData : "";
}


int32
BString::Length() const
{
	return fLength;
}


char
BString::ByteAt(int32 index) const
{
	if (index < 0 || index >= fLength)
		return '\0';
	return fData[index];
}


BString&
BString::Append(const BString& string)
{
	return Append(string.String(), string.fLength);
}


BString&
BString::Append(const char* string)
{
	return Append(string, -1);
}


BString&
BString::Append(const char* string, int32 length)
{
	length = BoundedLength(string, length);
	// The 1 keeps a byte for the terminator, and subtracting avoids the int32 overflow that
	// fLength + length could have.
	if (length == 0 || length > INT32_MAX - 1 - fLength)
		return *this;

	// Appending a piece of ourselves survives the buffer moving.
	bool inside = Inside(string, fData, fLength);
	ptrdiff_t offset = inside ? string - fData : 0;
	if (!Grow(fLength + length))
		return *this;
	if (inside)
		string = fData + offset;
	memmove(fData + fLength, string, length);
	fLength += length;
	fData[fLength] = '\0';
	return *this;
}


BString&
BString::Append(char c, int32 count)
{
	if (count <= 0 || count > INT32_MAX - 1 - fLength || !Grow(fLength + count))
		return *this;
	memset(fData + fLength, c, count);
	fLength += count;
	fData[fLength] = '\0';
	return *this;
}


// Joins the texts in a second string and takes over its buffer, so string may point into this one.
// If memory runs short the length test fails and this text stays: "ab" before "cd" must give 2 + 2
// = 4 bytes.
BString&
BString::Prepend(const char* string)
{
	BString result(string);
	result.Append(*this);
	if (result.fLength == BoundedLength(string, -1) + fLength)
		*this = std::move(result);
	return *this;
}


// Only shortens: a negative length counts as 0 and a longer one changes nothing. The buffer keeps
// its capacity.
BString&
BString::Truncate(int32 newLength)
{
	if (newLength < 0)
		newLength = 0;
	if (newLength < fLength) {
		fLength = newLength;
		fData[fLength] = '\0';
	}
	return *this;
}


BString&
BString::Remove(int32 from, int32 length)
{
	if (from < 0 || from >= fLength || length <= 0)
		return *this;
	// Compared this way because from + length could overflow.
	if (length > fLength - from)
		length = fLength - from;
	// The extra byte carries the terminator along: removing 2 bytes at 1 from "abcdef" moves 4
	// bytes, "def" and its terminator, and leaves "adef".
	memmove(fData + from, fData + from + length, fLength - from - length + 1);
	fLength -= length;
	return *this;
}


BString&
BString::operator+=(const BString& string)
{
	return Append(string);
}


BString&
BString::operator+=(const char* string)
{
	return Append(string);
}


BString&
BString::operator+=(char c)
{
	return Append(c, 1);
}


BString&
BString::operator<<(const char* string)
{
	return Append(string);
}


BString&
BString::operator<<(const BString& string)
{
	return Append(string);
}


BString&
BString::operator<<(char c)
{
	return Append(c, 1);
}


BString&
BString::operator<<(int value)
{
	return *this << static_cast<long long>(value);
}


BString&
BString::operator<<(unsigned int value)
{
	return *this << static_cast<unsigned long long>(value);
}


BString&
BString::operator<<(long value)
{
	return *this << static_cast<long long>(value);
}


BString&
BString::operator<<(unsigned long value)
{
	return *this << static_cast<unsigned long long>(value);
}


// The narrower signed integers are widened to end here. The longest value has 20 characters with
// its sign.
BString&
BString::operator<<(long long value)
{
	char text[32];
	snprintf(text, sizeof(text), "%lld", value);
	return Append(text);
}


BString&
BString::operator<<(unsigned long long value)
{
	char text[32];
	snprintf(text, sizeof(text), "%llu", value);
	return Append(text);
}


BString&
BString::operator<<(float value)
{
	// Large magnitudes print every digit: 3.4e38 needs 40 characters.
	char text[64];
	snprintf(text, sizeof(text), "%.2f", static_cast<double>(value));
	return Append(text);
}


int
BString::Compare(const BString& string) const
{
	return Compare(string.String());
}


// Orders by bytes, not by language rules; null compares as an empty string.
int
BString::Compare(const char* string) const
{
	return strcmp(String(), string != nullptr ? string : "");
}


int
BString::ICompare(const char* string) const
{
	return strcasecmp(String(), string != nullptr ? string : "");
}


bool
BString::operator==(const BString& string) const
{
	return fLength == string.fLength && Compare(string) == 0;
}


bool
BString::operator==(const char* string) const
{
	return Compare(string) == 0;
}


bool
BString::operator!=(const BString& string) const
{
	return !(*this == string);
}


bool
BString::operator!=(const char* string) const
{
	return !(*this == string);
}


bool
BString::operator<(const BString& string) const
{
	return Compare(string) < 0;
}


bool
BString::operator<=(const BString& string) const
{
	return Compare(string) <= 0;
}


bool
BString::operator>(const BString& string) const
{
	return Compare(string) > 0;
}


bool
BString::operator>=(const BString& string) const
{
	return Compare(string) >= 0;
}


// Null gives B_BAD_VALUE and a missing text B_ERROR; an empty text is found at 0.
int32
BString::FindFirst(const char* string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	const char* found = strstr(String(), string);
	return found != nullptr ? static_cast<int32>(found - String()) : B_ERROR;
}


int32
BString::FindFirst(char c) const
{
	const void* found = fLength > 0 ? memchr(fData, c, fLength) : nullptr;
	return found != nullptr
		? static_cast<int32>(static_cast<const char*>(found) - fData)
		: B_ERROR;
}


int32
BString::FindLast(const char* string) const
{
	if (string == nullptr)
		return B_BAD_VALUE;
	int32 length = static_cast<int32>(strlen(string));
	if (length > fLength)
		return B_ERROR;
	// Starts at the last place where string still fits: "bc" in "abcabc" is tried at 6 - 2 = 4 and
	// found there. An empty text gives fLength.
	for (int32 index = fLength - length; index >= 0; index--) {
		if (memcmp(String() + index, string, length) == 0)
			return index;
	}
	return B_ERROR;
}


int32
BString::FindLast(char c) const
{
	const void* found = fLength > 0 ? memrchr(fData, c, fLength) : nullptr;
	return found != nullptr
		? static_cast<int32>(static_cast<const char*>(found) - fData)
		: B_ERROR;
}


// Makes room for length bytes and a terminator. From no buffer, a length of 40 takes the capacity
// through 16 and 32 to 64; a length of 16 already needs 32.
bool
BString::Grow(int32 length)
{
	if (length < fCapacity)
		return true;
	if (length == 0 && fData == nullptr)
		return true;

	// Room for the terminator; doubling keeps repeated appends linear.
	int64 capacity = fCapacity > 16 ? fCapacity : 16;
	// Doubling in int64 can't overflow before the cap is applied.
	while (capacity <= length)
		capacity *= 2;
	if (capacity > INT32_MAX)
		capacity = INT32_MAX;

	char* data = static_cast<char*>(realloc(fData, capacity));
	// A failed realloc leaves the old buffer valid, so the fields stay as they are.
	if (data == nullptr)
		return false;
	fData = data;
	fCapacity = static_cast<int32>(capacity);
	return true;
}


bool
operator==(const char* a, const BString& b)
{
	return b == a;
}


bool
operator!=(const char* a, const BString& b)
{
	return b != a;
}
