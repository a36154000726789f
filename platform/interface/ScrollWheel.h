#ifndef RAYDRIFT_SCROLL_WHEEL_H
#define RAYDRIFT_SCROLL_WHEEL_H

class BMessage;

// How far a wheel message scrolls each way, in notches. Shift turns a
// wheel that only rolls up and down sideways, as desktops do.
struct ScrollWheel {
	// False when the message is no wheel message.
	static bool Deltas(const BMessage* message, float* deltaX, float* deltaY);
};

#endif
