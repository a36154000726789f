/*
 * Reads both wheel deltas from a message and, with Shift held, moves the vertical one to a
 * horizontal one that is zero.
 */
#include "ScrollWheel.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>


bool
ScrollWheel::Deltas(const BMessage* message, float* deltaX, float* deltaY)
{
	*deltaX = 0;
	*deltaY = 0;
	if (message == NULL || message->what != B_MOUSE_WHEEL_CHANGED)
		return false;
	message->FindFloat("be:wheel_delta_x", deltaX);
	message->FindFloat("be:wheel_delta_y", deltaY);
	int32 keys = 0;
	// A message without modifiers falls back on the current ones.
	if (message->FindInt32("modifiers", &keys) != B_OK)
		keys = int32(modifiers());
	if ((keys & B_SHIFT_KEY) != 0 && *deltaX == 0) {
		*deltaX = *deltaY;
		*deltaY = 0;
	}
	return true;
}
