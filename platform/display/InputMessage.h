#ifndef RAYDRIFT_INPUT_MESSAGE_H
#define RAYDRIFT_INPUT_MESSAGE_H

#include <Point.h>
#include <SupportDefs.h>

class BMessage;

// The messages input becomes, made alike for the backends and the testing
// interface. Each is NULL when it could not be made whole (no memory): the
// event is then dropped rather than delivered without its fields.
class InputMessage {
public:
	// B_MOUSE_DOWN, B_MOUSE_UP or B_MOUSE_MOVED; a press also carries
	// "clicks".
	static BMessage* Mouse(uint32 what, BPoint where, uint32 buttons,
		uint32 modifiers, int32 clicks = 1);
	// Positive deltas scroll down and right.
	static BMessage* Wheel(BPoint where, float deltaX, float deltaY,
		uint32 modifiers);
	// B_KEY_DOWN or B_KEY_UP for one character (UTF-8) or key byte.
	static BMessage* Key(uint32 what, const char* bytes, int32 key,
		uint32 modifiers);
};

#endif
