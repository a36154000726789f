#ifndef _GRAPHICS_DEFS_H
#define _GRAPHICS_DEFS_H

#include <SupportDefs.h>

struct rgb_color {
	uint8 red;
	uint8 green;
	uint8 blue;
	uint8 alpha;

	bool operator==(const rgb_color& other) const
	{
		return red == other.red && green == other.green && blue == other.blue
			&& alpha == other.alpha;
	}

	bool operator!=(const rgb_color& other) const
	{
		return !(*this == other);
	}
};

inline rgb_color
make_color(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255)
{
	rgb_color color = {red, green, blue, alpha};
	return color;
}

// B_OP_OVER and B_OP_ALPHA blend by the source's alpha; B_OP_COPY
// replaces.
enum drawing_mode {
	B_OP_COPY,
	B_OP_OVER,
	B_OP_ALPHA,
};

// A view whose view colour is B_TRANSPARENT_COLOR is not erased before it
// draws.
extern const rgb_color B_TRANSPARENT_COLOR;

#endif
