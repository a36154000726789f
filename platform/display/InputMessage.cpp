/*
 * Builds the messages that mouse, wheel and key events become. Each builder allocates without
 * throwing, adds its fields in one && chain that stops at the first failure, and hands the result
 * to Whole, so the caller gets a complete message, which it then owns, or NULL. "when" is the time
 * of building, not one taken from the event.
 */
#include "InputMessage.h"

#include <AppDefs.h>
#include <Message.h>
#include <OS.h>

#include <new>

namespace {

// Takes the message: itself when every field went in, else NULL.
BMessage*
Whole(BMessage* message, bool complete)
{
	if (complete)
		return message;
	// The builders return what comes from here, so nobody else could free a half filled message.
	delete message;
	return NULL;
}

}


BMessage*
InputMessage::Mouse(uint32 what, BPoint where, uint32 buttons, uint32 modifiers,
	int32 clicks)
{
	BMessage* message = new (std::nothrow) BMessage(what);
	if (message == NULL)
		return NULL;
	bool complete = message->AddInt64("when", system_time()) == B_OK
		&& message->AddPoint("where", where) == B_OK
		&& message->AddInt32("buttons", int32(buttons)) == B_OK
		&& message->AddInt32("modifiers", int32(modifiers)) == B_OK
		&& (what != B_MOUSE_DOWN
			|| message->AddInt32("clicks", clicks) == B_OK);
	return Whole(message, complete);
}


BMessage*
InputMessage::Wheel(BPoint where, float deltaX, float deltaY, uint32 modifiers)
{
	BMessage* message = new (std::nothrow) BMessage(B_MOUSE_WHEEL_CHANGED);
	if (message == NULL)
		return NULL;
	bool complete = message->AddInt64("when", system_time()) == B_OK
		&& message->AddPoint("where", where) == B_OK
		&& message->AddFloat("be:wheel_delta_x", deltaX) == B_OK
		&& message->AddFloat("be:wheel_delta_y", deltaY) == B_OK
		&& message->AddInt32("modifiers", int32(modifiers)) == B_OK;
	return Whole(message, complete);
}


BMessage*
InputMessage::Key(uint32 what, const char* bytes, int32 key, uint32 modifiers)
{
	// Tested before anything is allocated, since "byte" and "raw_char" read bytes[0].
	if (bytes == NULL || bytes[0] == '\0')
		return NULL;
	BMessage* message = new (std::nothrow) BMessage(what);
	if (message == NULL)
		return NULL;
	// For a multi-byte character both hold just its first byte: 0xC3 is -61 in "byte" and 195 in
	// "raw_char".
	bool complete = message->AddInt64("when", system_time()) == B_OK
		&& message->AddInt8("byte", int8(bytes[0])) == B_OK
		&& message->AddString("bytes", bytes) == B_OK
		&& message->AddInt32("key", key) == B_OK
		&& message->AddInt32("modifiers", int32(modifiers)) == B_OK
		&& message->AddInt32("raw_char", static_cast<unsigned char>(bytes[0]))
			== B_OK;
	return Whole(message, complete);
}
