/*
 * Turns a window's type and flags into window manager hints, names a kind as text and converts
 * size limits by a scale factor. For starts the four limits at 0, so any real limits have to be
 * set on its result before Scaled is called.
 */
#include "WindowHints.h"


WindowHints
WindowHints::For(window_type type, uint32 flags)
{
	WindowHints hints;
	switch (type) {
		case B_MODAL_WINDOW:
			hints.kind = kDialog;
			break;
		case B_FLOATING_WINDOW:
			hints.kind = kUtility;
			break;
		case B_MENU_WINDOW:
			hints.kind = kMenu;
			break;
		default:
			hints.kind = kNormal;
			break;
	}
	hints.decorated = type != B_MENU_WINDOW && type != B_BORDERED_WINDOW;
	hints.resizable = (flags & B_NOT_RESIZABLE) == 0;
	// A modal window minimised on its own would leave the application
	// blocked with nothing to answer on the screen.
	hints.minimizable = (flags & B_NOT_MINIMIZABLE) == 0
		&& type != B_MODAL_WINDOW;
	// Zooming changes the size, so B_NOT_RESIZABLE takes it away even without B_NOT_ZOOMABLE.
	hints.zoomable = (flags & B_NOT_ZOOMABLE) == 0 && hints.resizable;
	hints.closable = (flags & B_NOT_CLOSABLE) == 0;
	hints.minWidth = 0;
	hints.minHeight = 0;
	hints.maxWidth = 0;
	hints.maxHeight = 0;
	return hints;
}


const char*
WindowHints::KindName(Kind kind)
{
	switch (kind) {
		case kDialog:
			return "dialog";
		case kUtility:
			return "utility";
		case kMenu:
			return "menu";
		default:
			return "normal";
	}
}


WindowHints
WindowHints::Scaled(float scale) const
{
	WindowHints scaled = *this;
	// A limit of 0 stays 0 at any scale and so still means no limit.
	scaled.minWidth = minWidth * scale;
	scaled.minHeight = minHeight * scale;
	scaled.maxWidth = maxWidth * scale;
	scaled.maxHeight = maxHeight * scale;
	return scaled;
}
