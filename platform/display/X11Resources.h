#ifndef RAYDRIFT_X11_RESOURCES_H
#define RAYDRIFT_X11_RESOURCES_H

#include <string>

// The X resources the desktop set on the server (the root window's
// RESOURCE_MANAGER property, as xrdb writes it); empty when there are none
// or no X server answers.
std::string ReadX11Resources();

#endif
