#ifndef _LIST_FRAMES_H
#define _LIST_FRAMES_H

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

	static ListFrames Compute(BRect bounds, border_style border,
		float headerHeight, bool showHorizontal);
	static float BorderWidth(border_style border);
};

#endif
