#ifndef RAYDRIFT_KEY_MAP_H
#define RAYDRIFT_KEY_MAP_H

#include <SupportDefs.h>

// The "key" of key messages is the SDL scancode of the physical key; these
// map between it and the byte a key gives without modifiers.
int32 scancode_for_byte(int32 byte);
int32 byte_for_scancode(int32 scancode);

#endif
