/*
 * Turns SDL's mouse, wheel, key and text events into the platform's input messages. A key that
 * types a character takes two events: its key down leaves an empty entry in fKeyText, and the text
 * event that follows fills the entry and sends B_KEY_DOWN. Shortcuts and keys without a character
 * are sent straight from the key down. The key up then repeats the stored text, even if the
 * modifiers have changed since.
 */
#include "SDLInput.h"

#include "DisplayScale.h"
#include "InputMessage.h"
#include "KeyMap.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <Message.h>

namespace {

uint32
ModifiersOf(Uint16 mod)
{
	uint32 modifiers = 0;
	// Each side sets the general bit as well as its own, so code that does not care about the side
	// tests only one bit.
	if ((mod & KMOD_LSHIFT) != 0)
		modifiers |= B_SHIFT_KEY | B_LEFT_SHIFT_KEY;
	if ((mod & KMOD_RSHIFT) != 0)
		modifiers |= B_SHIFT_KEY | B_RIGHT_SHIFT_KEY;
	// Ctrl is the command key.
	if ((mod & KMOD_LCTRL) != 0)
		modifiers |= B_COMMAND_KEY | B_CONTROL_KEY | B_LEFT_COMMAND_KEY
			| B_LEFT_CONTROL_KEY;
	if ((mod & KMOD_RCTRL) != 0)
		modifiers |= B_COMMAND_KEY | B_CONTROL_KEY | B_RIGHT_COMMAND_KEY
			| B_RIGHT_CONTROL_KEY;
	if ((mod & KMOD_ALT) != 0)
		modifiers |= B_OPTION_KEY;
	if ((mod & KMOD_GUI) != 0)
		modifiers |= B_MENU_KEY;
	if ((mod & KMOD_CAPS) != 0)
		modifiers |= B_CAPS_LOCK;
	return modifiers;
}


uint32
ButtonsOf(Uint32 state)
{
	uint32 buttons = 0;
	if ((state & SDL_BUTTON_LMASK) != 0)
		buttons |= B_PRIMARY_MOUSE_BUTTON;
	if ((state & SDL_BUTTON_RMASK) != 0)
		buttons |= B_SECONDARY_MOUSE_BUTTON;
	if ((state & SDL_BUTTON_MMASK) != 0)
		buttons |= B_TERTIARY_MOUSE_BUTTON;
	return buttons;
}


uint32
ButtonOf(Uint8 button)
{
	switch (button) {
		case SDL_BUTTON_LEFT:
			return B_PRIMARY_MOUSE_BUTTON;
		case SDL_BUTTON_RIGHT:
			return B_SECONDARY_MOUSE_BUTTON;
		case SDL_BUTTON_MIDDLE:
			return B_TERTIARY_MOUSE_BUTTON;
	}
	// Other buttons leave fButtons as it is, though their press and release are still delivered.
	return 0;
}


BMessage*
MouseMessage(uint32 what, BPoint where, uint32 buttons, int32 clicks = 1)
{
	// SDL's mouse events carry no modifiers, so they are read when the event is handled.
	return InputMessage::Mouse(what, where, buttons,
		ModifiersOf(SDL_GetModState()), clicks);
}

}


SDLInput::SDLInput(Display& display) :
	fDisplay(display),
	fButtons(0)
{
}


bool
SDLInput::IsInput(const SDL_Event& event, Uint32* windowID)
{
	switch (event.type) {
		case SDL_MOUSEMOTION:
			*windowID = event.motion.windowID;
			return true;
		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP:
			*windowID = event.button.windowID;
			return true;
		case SDL_MOUSEWHEEL:
			*windowID = event.wheel.windowID;
			return true;
		case SDL_KEYDOWN:
		case SDL_KEYUP:
			*windowID = event.key.windowID;
			return true;
		case SDL_TEXTINPUT:
			*windowID = event.text.windowID;
			return true;
	}
	return false;
}


void
SDLInput::Handle(BWindow* window, const SDL_Event& event)
{
	switch (event.type) {
		case SDL_MOUSEMOTION:
		{
			// A motion event has the state of all buttons, so it replaces fButtons and corrects a
			// press or release that was missed.
			fButtons = ButtonsOf(event.motion.state);
			fDisplay.DeliverInput(window,
				MouseMessage(B_MOUSE_MOVED,
					Logical(event.motion.x, event.motion.y), fButtons));
			break;
		}
		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP:
		{
			bool down = event.type == SDL_MOUSEBUTTONDOWN;
			// fButtons changes before the message is made: a press includes its own button, a
			// release no longer does.
			if (down)
				fButtons |= ButtonOf(event.button.button);
			else
				fButtons &= ~ButtonOf(event.button.button);
			fDisplay.DeliverInput(window,
				MouseMessage(down ? B_MOUSE_DOWN : B_MOUSE_UP,
					Logical(event.button.x, event.button.y), fButtons,
					event.button.clicks));
			break;
		}
		case SDL_MOUSEWHEEL:
		{
			int x;
			int y;
			SDL_GetMouseState(&x, &y);
			float direction = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED
				? -1
				: 1;
			// SDL counts scrolling up as positive and the message has it negative: a preciseY of 1
			// is sent as -1, or as 1 when the direction is flipped.
			fDisplay.DeliverInput(window,
				InputMessage::Wheel(Logical(x, y),
					direction * event.wheel.preciseX,
					-direction * event.wheel.preciseY,
					ModifiersOf(SDL_GetModState())));
			break;
		}
		case SDL_KEYDOWN:
		case SDL_KEYUP:
			HandleKey(window, event.key);
			break;
		case SDL_TEXTINPUT:
			HandleText(window, event.text);
			break;
	}
}


BPoint
SDLInput::Logical(int x, int y)
{
	return DisplayScale::ToLogical(BPoint(x, y), fDisplay.Scale());
}


void
SDLInput::PointerLeft(BWindow* window, BPoint where)
{
	fDisplay.DeliverInput(window, MouseMessage(B_MOUSE_MOVED, where, fButtons));
}


void
SDLInput::SendKey(BWindow* window, uint32 what, const char* bytes,
	int32 scancode, uint32 modifiers)
{
	fDisplay.DeliverInput(window,
		InputMessage::Key(what, bytes, scancode, modifiers));
}


void
SDLInput::HandleKey(BWindow* window, const SDL_KeyboardEvent& event)
{
	uint32 modifiers = ModifiersOf(event.keysym.mod);
	int32 scancode = event.keysym.scancode;
	SDL_Keycode sym = event.keysym.sym;
	// SDL sets the mask bit in the codes of keys without a character, such as the arrows; control
	// characters and delete are ruled out by value.
	bool printable = sym >= 0x20 && sym != 0x7f
		&& (sym & SDLK_SCANCODE_MASK) == 0;
	bool withCommand = (modifiers & (B_COMMAND_KEY | B_OPTION_KEY)) != 0;

	if (event.type == SDL_KEYUP) {
		auto text = fKeyText.find(scancode);
		std::string bytes;
		if (text != fKeyText.end()) {
			bytes = text->second;
			fKeyText.erase(text);
		} else {
			// No key down was recorded for this key, so its unmodified byte stands in; a key
			// without one sends nothing.
			int32 byte = byte_for_scancode(scancode);
			if (byte == 0)
				return;
			bytes = std::string(1, char(byte));
		}
		SendKey(window, B_KEY_UP, bytes.c_str(), scancode, modifiers);
		return;
	}

	// Characters come as text input, unless the command key makes the key a
	// shortcut; keys without a character come from here.
	if (printable && !withCommand) {
		// The empty string marks the key as waiting for its text. A repeated key down empties it
		// again, and the next text refills it.
		fKeyText[scancode] = std::string();
		return;
	}
	int32 byte;
	// The keycode follows the user's layout, so a shortcut uses the letter on the key. With Shift,
	// 'a' (97) becomes 'A' (65). A character beyond ASCII falls back on the key's position: an
	// AZERTY "é" key gives '2'.
	if (printable && sym < 0x80) {
		byte = sym;
		if ((modifiers & B_SHIFT_KEY) != 0 && byte >= 'a' && byte <= 'z')
			byte = byte - 'a' + 'A';
	} else
		byte = byte_for_scancode(scancode);
	if (byte == 0)
		return;
	char bytes[2] = {char(byte), '\0'};
	fKeyText[scancode] = bytes;
	SendKey(window, B_KEY_DOWN, bytes, scancode, modifiers);
}


void
SDLInput::HandleText(BWindow* window, const SDL_TextInputEvent& event)
{
	uint32 modifiers = ModifiersOf(SDL_GetModState());
	// The key that typed it, for "key" and its key up.
	int32 scancode = SDL_SCANCODE_UNKNOWN;
	// Takes a key that still waits for text. If none does, as when an input method commits text,
	// the scancode stays unknown.
	for (auto& key : fKeyText) {
		if (key.second.empty()) {
			scancode = key.first;
			key.second = event.text;
			break;
		}
	}
	const char* text = event.text;
	while (*text != '\0') {
		// UTF-8 continuation bytes have 10 as their top bits, so "é" (C3 A9) is a character of
		// length 2; the final zero byte ends the count. Each character gets its own key down,
		// while the key up carries the whole text.
		int length = 1;
		while ((static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
			length++;
		std::string character(text, length);
		SendKey(window, B_KEY_DOWN, character.c_str(), scancode, modifiers);
		text += length;
	}
}
