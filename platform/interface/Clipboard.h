#ifndef _CLIPBOARD_H
#define _CLIPBOARD_H

#include <SupportDefs.h>

class BString;

// The desktop's clipboard, for text. On a screen what is set here is what
// other programs paste; headless it stays in memory, where tests read it.
class BClipboard {
public:
	// Replaces the clipboard's text (UTF-8).
	status_t SetText(const char* text);
	// The text this program set last; empty before.
	status_t GetText(BString* text) const;
};

extern BClipboard* be_clipboard;

#endif
