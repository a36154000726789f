#include "X11Resources.h"

#include <X11/Xlib.h>


std::string
ReadX11Resources()
{
	// A connection of its own: SDL hands out its own only with a window.
	::Display* display = XOpenDisplay(NULL);
	if (display == NULL)
		return std::string();
	const char* resources = XResourceManagerString(display);
	std::string text = resources != NULL ? resources : "";
	XCloseDisplay(display);
	return text;
}
