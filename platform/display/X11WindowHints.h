#ifndef RAYDRIFT_X11_WINDOW_HINTS_H
#define RAYDRIFT_X11_WINDOW_HINTS_H

#include "WindowHints.h"

#include <SDL.h>

// Writes the hints as the X properties a window manager reads: the window
// type, the Motif functions (which boxes the title bar gets) and the size
// limits. Best before the window is first mapped, which is when most
// window managers read them. Does nothing when the window is not on X.
void ApplyX11WindowHints(SDL_Window* window, const WindowHints& hints);

#endif
