#include "SDLDisplay.h"

#include <cstdlib>


Display*
SDLDisplay::Start(std::string* reason)
{
	if (getenv("DISPLAY") == NULL && getenv("WAYLAND_DISPLAY") == NULL)
		*reason = "DISPLAY is not set";
	else
		*reason = "the screen backend is not built yet";
	return NULL;
}
