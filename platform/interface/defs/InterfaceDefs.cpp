/*
 * Supplies the standard interface colours, a way to tint them and the current modifier keys. The
 * colour functions depend on their arguments alone. modifiers() instead asks a function installed
 * through ModifiersSource::Set(), held in an atomic pointer so that it can be replaced while other
 * threads read it.
 */
#include <InterfaceDefs.h>

#include "ModifiersSource.h"

#include <algorithm>
#include <atomic>

const rgb_color B_TRANSPARENT_COLOR = {0x77, 0x74, 0x77, 0x00};

namespace {

// NULL until a source is set; modifiers() then reports 0.
std::atomic<uint32 (*)()> sModifiersSource(NULL);

}


void
ModifiersSource::Set(uint32 (*source)())
{
	sModifiersSource.store(source);
}


uint32
ModifiersSource::Current()
{
	// Loaded once, so that the check and the call see the same pointer.
	uint32 (*source)() = sModifiersSource.load(std::memory_order_relaxed);
	return source != NULL ? source() : 0;
}


rgb_color
ui_color(color_which which)
{
	switch (which) {
		case B_PANEL_BACKGROUND_COLOR:
			return make_color(216, 216, 216);
		case B_PANEL_TEXT_COLOR:
		case B_MENU_ITEM_TEXT_COLOR:
		case B_DOCUMENT_TEXT_COLOR:
		case B_CONTROL_TEXT_COLOR:
		case B_LIST_ITEM_TEXT_COLOR:
			return make_color(0, 0, 0);
		case B_MENU_BACKGROUND_COLOR:
			return make_color(232, 232, 232);
		case B_MENU_SELECTED_BACKGROUND_COLOR:
			return make_color(66, 120, 200);
		case B_MENU_SELECTED_ITEM_TEXT_COLOR:
			return make_color(255, 255, 255);
		// On the light selection colour below.
		case B_LIST_SELECTED_ITEM_TEXT_COLOR:
			return make_color(0, 0, 0);
		case B_DOCUMENT_BACKGROUND_COLOR:
		case B_CONTROL_BACKGROUND_COLOR:
		case B_LIST_BACKGROUND_COLOR:
		case B_SHINE_COLOR:
			return make_color(255, 255, 255);
		case B_CONTROL_BORDER_COLOR:
			return make_color(140, 140, 140);
		case B_CONTROL_HIGHLIGHT_COLOR:
		case B_NAVIGATION_BASE_COLOR:
			return make_color(0, 96, 220);
		case B_LIST_SELECTED_BACKGROUND_COLOR:
			return make_color(180, 204, 240);
		case B_SHADOW_COLOR:
			return make_color(0, 0, 0);
	}
	// Reached only by values without a case; they get the panel background grey.
	return make_color(216, 216, 216);
}


rgb_color
tint_color(rgb_color color, float tint)
{
	// Below 1 the colour moves towards white, above it towards black; 2 is
	// black and 0 white.
	auto channel = [tint](uint8 value) -> uint8 {
		// For a channel of 200, tint 0.5 gives 200 + 55 * 0.5 = 227.5, rounded to 228, and tint
		// 1.5 gives 100.
		float result;
		if (tint < 1.0f)
			result = value + (255 - value) * (1.0f - tint);
		else
			result = value * (2.0f - tint);
		// Adding 0.5 rounds to nearest, and the clamp catches tints outside 0 to 2.
		return uint8(std::clamp(result + 0.5f, 0.0f, 255.0f));
	};
	return make_color(channel(color.red), channel(color.green),
		channel(color.blue), color.alpha);
}


uint32
modifiers()
{
	return ModifiersSource::Current();
}
