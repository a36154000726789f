/*
 * Translates both ways between SDL scancodes and the byte a key gives without modifiers. Letters
 * and digits go by range arithmetic, the rest by one table that both directions scan from the top,
 * and what neither knows comes back as SDL_SCANCODE_UNKNOWN or 0.
 */
#include "KeyMap.h"

#include <InterfaceDefs.h>

#include <SDL_scancode.h>

#include <cctype>

// The "key" of a message is the scancode, so the function keys' constants
// are SDL's.
static_assert(int(B_F1_KEY) == int(SDL_SCANCODE_F1)
	&& int(B_F12_KEY) == int(SDL_SCANCODE_F12));

namespace {

struct KeyByte {
	int32 scancode;
	int32 byte;
};

// The first match wins, so RETURN must stay ahead of KP_ENTER: both give B_ENTER, and that byte
// maps back to RETURN.
const KeyByte kSpecialKeys[] = {
	{SDL_SCANCODE_RETURN, B_ENTER},
	{SDL_SCANCODE_KP_ENTER, B_ENTER},
	{SDL_SCANCODE_ESCAPE, B_ESCAPE},
	{SDL_SCANCODE_TAB, B_TAB},
	{SDL_SCANCODE_BACKSPACE, B_BACKSPACE},
	{SDL_SCANCODE_SPACE, B_SPACE},
	{SDL_SCANCODE_LEFT, B_LEFT_ARROW},
	{SDL_SCANCODE_RIGHT, B_RIGHT_ARROW},
	{SDL_SCANCODE_UP, B_UP_ARROW},
	{SDL_SCANCODE_DOWN, B_DOWN_ARROW},
	{SDL_SCANCODE_INSERT, B_INSERT},
	{SDL_SCANCODE_DELETE, B_DELETE},
	{SDL_SCANCODE_HOME, B_HOME},
	{SDL_SCANCODE_END, B_END},
	{SDL_SCANCODE_PAGEUP, B_PAGE_UP},
	{SDL_SCANCODE_PAGEDOWN, B_PAGE_DOWN},
	{SDL_SCANCODE_MINUS, '-'},
	{SDL_SCANCODE_EQUALS, '='},
	{SDL_SCANCODE_LEFTBRACKET, '['},
	{SDL_SCANCODE_RIGHTBRACKET, ']'},
	{SDL_SCANCODE_BACKSLASH, '\\'},
	{SDL_SCANCODE_SEMICOLON, ';'},
	{SDL_SCANCODE_APOSTROPHE, '\''},
	{SDL_SCANCODE_GRAVE, '`'},
	{SDL_SCANCODE_COMMA, ','},
	{SDL_SCANCODE_PERIOD, '.'},
	{SDL_SCANCODE_SLASH, '/'},
};

}


int32
scancode_for_byte(int32 byte)
{
	// The range check keeps isalpha within the values it is defined for. 'Q' and 'q' give the same
	// scancode, which maps back to 'q'.
	if (byte >= 0 && byte < 0x80 && isalpha(byte))
		return SDL_SCANCODE_A + (tolower(byte) - 'a');
	// SDL numbers the digit keys 1 to 9 and then 0, so '0' needs its own case; '3' gives
	// SDL_SCANCODE_1 + 2.
	if (byte >= '1' && byte <= '9')
		return SDL_SCANCODE_1 + (byte - '1');
	if (byte == '0')
		return SDL_SCANCODE_0;
	for (const KeyByte& key : kSpecialKeys) {
		if (key.byte == byte)
			return key.scancode;
	}
	return SDL_SCANCODE_UNKNOWN;
}


int32
byte_for_scancode(int32 scancode)
{
	if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
		return 'a' + (scancode - SDL_SCANCODE_A);
	if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
		return '1' + (scancode - SDL_SCANCODE_1);
	if (scancode == SDL_SCANCODE_0)
		return '0';
	// The twelve keys share one byte, so only the scancode tells them apart.
	if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
		return B_FUNCTION_KEY;
	for (const KeyByte& key : kSpecialKeys) {
		if (key.scancode == scancode)
			return key.byte;
	}
	return 0;
}
