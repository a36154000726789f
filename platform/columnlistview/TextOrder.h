#ifndef _TEXT_ORDER_H
#define _TEXT_ORDER_H

#include <cstring>
#include <strings.h>

// The order of a string column's texts: case-insensitive first, so "beacon"
// and "Beacon" stand together; the exact bytes decide between texts equal
// but for case.
inline int
CompareTexts(const char* text1, const char* text2)
{
	// Equal texts, common in a capture, are told by the cheaper compare.
	int exact = strcmp(text1, text2);
	if (exact == 0)
		return 0;
	int folded = strcasecmp(text1, text2);
	return folded != 0 ? folded : exact;
}

#endif
