#ifndef RAYDRIFT_MODIFIERS_SOURCE_H
#define RAYDRIFT_MODIFIERS_SOURCE_H

#include <SupportDefs.h>

// Where modifiers() learns the keys held: the display, which sits above
// this kit, registers itself here. Until then no key is held.
class ModifiersSource {
public:
	static void Set(uint32 (*source)());
	static uint32 Current();
};

#endif
