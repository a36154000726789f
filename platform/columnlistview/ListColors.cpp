/*
 * Fills a table of list colours from the platform's, deriving dividers, separators and the
 * unfocused selection by tinting or mixing. Later entries read earlier ones from the table, so the
 * order of the assignments matters.
 */
#include "ListColors.h"

#include <InterfaceDefs.h>

#include <cmath>

namespace {

float
Brightness(rgb_color color)
{
	// The weights add up to 1, so the result stays within 0 to 255.
	return 0.299f * color.red + 0.587f * color.green + 0.114f * color.blue;
}


// The platform's selected-text colour unless it is too close to the
// selection itself (white on a pale blue), then the plain text colour.
rgb_color
Readable(rgb_color text, rgb_color background, rgb_color fallback)
{
	// White on a selection of 200, 220, 255 differs by about 255 - 218 = 37, under 96, so the
	// fallback is taken.
	if (std::fabs(Brightness(text) - Brightness(background)) >= 96)
		return text;
	return fallback;
}

}


ListColors::ListColors()
{
	rgb_color background = ui_color(B_LIST_BACKGROUND_COLOR);
	rgb_color header = ui_color(B_PANEL_BACKGROUND_COLOR);
	fColors[B_COLOR_BACKGROUND] = background;
	fColors[B_COLOR_TEXT] = ui_color(B_LIST_ITEM_TEXT_COLOR);
	fColors[B_COLOR_ROW_DIVIDER] = tint_color(background, B_DARKEN_1_TINT);
	fColors[B_COLOR_SELECTION] = ui_color(B_LIST_SELECTED_BACKGROUND_COLOR);
	fColors[B_COLOR_SELECTION_TEXT]
		= Readable(ui_color(B_LIST_SELECTED_ITEM_TEXT_COLOR),
			fColors[B_COLOR_SELECTION], fColors[B_COLOR_TEXT]);
	fColors[B_COLOR_NON_FOCUS_SELECTION] = Mix(background,
		fColors[B_COLOR_SELECTION], 0.5f);
	fColors[B_COLOR_EDIT_BACKGROUND] = background;
	fColors[B_COLOR_EDIT_TEXT] = fColors[B_COLOR_TEXT];
	fColors[B_COLOR_HEADER_BACKGROUND] = header;
	fColors[B_COLOR_HEADER_TEXT] = ui_color(B_PANEL_TEXT_COLOR);
	fColors[B_COLOR_SEPARATOR_LINE] = tint_color(header, B_DARKEN_2_TINT);
	fColors[B_COLOR_SEPARATOR_BORDER] = tint_color(header, B_DARKEN_3_TINT);
}


rgb_color
ListColors::Mix(rgb_color a, rgb_color b, float share)
{
	// y - x is computed as int, so it may be negative: from 200 to 100 with share 0.55 gives 200 -
	// 55 = 145.
	auto channel = [share](uint8 x, uint8 y) {
		return static_cast<uint8>(std::lround(x + (y - x) * share));
	};
	return make_color(channel(a.red, b.red), channel(a.green, b.green),
		channel(a.blue, b.blue), a.alpha);
}
