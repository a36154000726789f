#ifndef RAYDRIFT_ADDON_LABEL_TEXT_H
#define RAYDRIFT_ADDON_LABEL_TEXT_H

#include <cstdarg>
#include <cstddef>

// What printf does for the conversions the labels use (%s, %d, %u, %llu,
// %x with a zero-padded width, %.Nf), at a fraction of the cost: every
// field has a label, and formatting them was most of the decoder's time.
class LabelText {
public:
	// Writes into size bytes of buffer, always terminated.
	LabelText(char* buffer, size_t size);

	// False, with the buffer in an unknown state, when the format holds a
	// conversion this does not know; the caller then uses vsnprintf.
	bool Format(const char* format, va_list arguments);

private:
	void Put(char c)
	{
		if (fCursor < fEnd)
			*fCursor++ = c;
	}
	void Put(const char* text);
	void Unsigned(unsigned long long value, unsigned base, int width);

	char* fEnd;
	char* fCursor;
};

#endif
