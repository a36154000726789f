#ifndef RAYDRIFT_SDL_DISPLAY_H
#define RAYDRIFT_SDL_DISPLAY_H

#include "Display.h"

#include <string>

// The display on a real screen through SDL2.
class SDLDisplay {
public:
	// The running display, or NULL with the reason there is none.
	static Display* Start(std::string* reason);
};

#endif
