/*
 * Passes text to and from the display's clipboard; reading while no display is running gives an
 * empty string and still succeeds.
 */
#include "Clipboard.h"

#include <Display.h>
#include <String.h>

namespace {

BClipboard sClipboard;

}

BClipboard* be_clipboard = &sClipboard;


status_t
BClipboard::SetText(const char* text)
{
	if (text == NULL)
		return B_BAD_VALUE;
	Display::Get()->SetClipboardText(text);
	return B_OK;
}


status_t
BClipboard::GetText(BString* text) const
{
	if (text == NULL)
		return B_BAD_VALUE;
	Display* display = Display::Running();
	text->SetTo(display != NULL ? display->ClipboardText().c_str() : "");
	return B_OK;
}
