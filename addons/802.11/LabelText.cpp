/*
 * Formats printf-style text straight into a caller's buffer. Format walks the format string,
 * copies plain runs itself and hands conversions to Put and Unsigned, all of them advancing one
 * shared cursor. That cursor stops at the buffer's last byte, which is kept for the terminator, so
 * text that does not fit is cut short and Format still answers true.
 */
#include "addons/802.11/LabelText.h"

#include <cstdio>
#include <cstring>

namespace {

const char kDigits[] = "0123456789abcdef";

}


LabelText::LabelText(char* buffer, size_t size) :
	fEnd(buffer + size - 1),
	fCursor(buffer)
{
	*fCursor = '\0';
}


void
LabelText::Put(const char* text)
{
	size_t count = strnlen(text, fEnd - fCursor);
	memcpy(fCursor, text, count);
	fCursor += count;
}


void
LabelText::Unsigned(unsigned long long value, unsigned base, int width)
{
	char digits[24];
	// Digits come out lowest first, so they are stored and then written backwards: 0x1f at width 4
	// stores f, 1, then puts two zeros and "1f".
	int count = 0;
	do {
		digits[count++] = kDigits[value % base];
		value /= base;
	} while (value != 0);
	for (; width > count; width--)
		Put('0');
	while (count > 0)
		Put(digits[--count]);
}


bool
LabelText::Format(const char* format, va_list arguments)
{
	for (const char* at = format; *at != '\0'; at++) {
		if (*at != '%') {
			const char* end = strchrnul(at, '%');
			size_t count = end - at;
			if (count > static_cast<size_t>(fEnd - fCursor))
				count = fEnd - fCursor;
			memcpy(fCursor, at, count);
			fCursor += count;
			// One before the '%' or the terminator, because the loop's at++ steps onto it.
			at = end - 1;
			continue;
		}
		at++;
		bool zero = *at == '0';
		bool precision = *at == '.';
		if (precision)
			at++;
		int width = 0;
		// After a '.', these digits are the precision: "%.3f" leaves 3 in width.
		while (*at >= '0' && *at <= '9')
			width = width * 10 + (*at++ - '0');
		int longs = 0;
		while (*at == 'l') {
			longs++;
			at++;
		}
		// A width pads with zeros here, so it must say so.
		if (width != 0 && !zero && !precision)
			return false;
		switch (*at) {
			case 's':
				if (width != 0 || precision || longs != 0)
					return false;
				Put(va_arg(arguments, const char*));
				break;
			case 'u':
			case 'x':
				if (precision || longs == 1 || longs > 2)
					return false;
				Unsigned(longs == 2 ? va_arg(arguments, unsigned long long)
									: va_arg(arguments, unsigned),
					*at == 'u' ? 10 : 16, width);
				break;
			case 'd':
			{
				if (width != 0 || precision || longs != 0)
					return false;
				int value = va_arg(arguments, int);
				if (value < 0)
					Put('-');
				// Widened before negating, since the lowest int has no positive int counterpart.
				Unsigned(value < 0 ? -static_cast<long long>(value) : value, 10,
					0);
				break;
			}
			case 'f':
			{
				if (!precision || longs != 0)
					return false;
				char text[64];
				snprintf(text, sizeof(text), "%.*f", width,
					va_arg(arguments, double));
				Put(text);
				break;
			}
			case '%':
				if (width != 0 || precision || longs != 0)
					return false;
				Put('%');
				break;
			// A '%' that ends the format lands here too, before at++ could pass the terminator.
			default:
				return false;
		}
	}
	*fCursor = '\0';
	return true;
}
