#ifndef RAYDRIFT_SDL_INPUT_H
#define RAYDRIFT_SDL_INPUT_H

#include "Display.h"

#include <SDL.h>

#include <string>
#include <unordered_map>

// Turns SDL's input events (the mouse, the wheel, keys and typed text) into
// the platform's input messages and delivers them to the display's windows.
// Only the display thread calls it.
class SDLInput {
public:
	explicit SDLInput(Display& display);

	// Whether the event is input, and for which SDL window.
	static bool IsInput(const SDL_Event& event, Uint32* windowID);

	void Handle(BWindow* window, const SDL_Event& event);
	// The pointer left the window at where (window coordinates): the view
	// under it hears that it left.
	void PointerLeft(BWindow* window, BPoint where);

private:
	// SDL's pointer positions are the device's.
	BPoint Logical(int x, int y);
	void HandleKey(BWindow* window, const SDL_KeyboardEvent& event);
	void HandleText(BWindow* window, const SDL_TextInputEvent& event);
	void SendKey(BWindow* window, uint32 what, const char* bytes,
		int32 scancode, uint32 modifiers);

	Display& fDisplay;
	// The text each key held down typed, for its key up.
	std::unordered_map<int32, std::string> fKeyText;
	uint32 fButtons;
};

#endif
