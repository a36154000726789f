#ifndef _LIST_FRAMES_H
#define _LIST_FRAMES_H

#include <ListScrollBar.h>

#include <InterfaceDefs.h>
#include <Rect.h>

// Where a column list view puts its parts, in view coordinates: the header
// across the top, the rows below it, the vertical bar at their right, the
// horizontal bar (when shown) under them and the corner between the bars.
struct ListFrames {
	BRect header;
	BRect data;
	BRect vertical;
	BRect horizontal;
	BRect corner;

	// Inline: every row added or removed asks for them.
	static ListFrames Compute(BRect bounds, border_style border,
		float headerHeight, bool showHorizontal);
	static float BorderWidth(border_style border);
};


inline ListFrames
ListFrames::Compute(BRect bounds, border_style border, float headerHeight,
	bool showHorizontal)
{
	ListFrames frames;
	float width = BorderWidth(border);
	BRect inner = bounds.InsetByCopy(width, width);

	float barSize = ListScrollBar::kThickness;
	float right = inner.right - barSize;
	float bottom = showHorizontal ? inner.bottom - barSize : inner.bottom;

	frames.header = BRect(inner.left, inner.top, inner.right,
		inner.top + headerHeight - 1);
	frames.data = BRect(inner.left, frames.header.bottom + 1, right, bottom);
	frames.vertical = BRect(right + 1, frames.header.bottom + 1, inner.right,
		bottom);
	if (showHorizontal) {
		frames.horizontal = BRect(inner.left, bottom + 1, right, inner.bottom);
		frames.corner = BRect(right + 1, bottom + 1, inner.right, inner.bottom);
	}
	return frames;
}


inline float
ListFrames::BorderWidth(border_style border)
{
	switch (border) {
		case B_PLAIN_BORDER:
			return 1;
		case B_FANCY_BORDER:
			return 2;
		default:
			return 0;
	}
}

#endif
