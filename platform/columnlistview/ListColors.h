#ifndef _LIST_COLORS_H
#define _LIST_COLORS_H

#include <ColumnListView.h>
#include <GraphicsDefs.h>

// A column list view's colours, from the platform's by default.
class ListColors {
public:
	ListColors();

	rgb_color Get(ColumnListViewColor index) const
	{
		return fColors[index];
	}
	void Set(ColumnListViewColor index, rgb_color color)
	{
		fColors[index] = color;
	}

	// a moved share of the way towards b.
	static rgb_color Mix(rgb_color a, rgb_color b, float share);

private:
	rgb_color fColors[B_COLOR_TOTAL];
};

#endif
