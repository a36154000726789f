#ifndef _ALERT_H
#define _ALERT_H

#include <Window.h>

class BButton;
class BInvoker;

// A modal window with an icon by its type, a text and one to three buttons,
// the last of which is the default (Enter) unless SetDefaultButton() names
// another. Escape presses the first button (with a single button, that one:
// an alert has no other way out), and a button's shortcut key presses it.
// Go() shows it and, without an invoker, waits for a press and returns the
// button's index (0 for the first), or -1 when the alert was closed
// unanswered (the application quitting); the window that called it keeps
// redrawing meanwhile. With an invoker, Go() returns at once and the
// invoker's message is sent with "which" set to the index; the alert takes
// the invoker. The alert deletes itself when it closes.
//
// An alert that could not get the memory for its buttons is never shown:
// Go() returns -1 at once, Go(invoker) B_NO_MEMORY. An answer that cannot
// be sent for want of memory or room leaves the alert open for another
// press.
class BAlert : public BWindow {
public:
	BAlert(const char* title, const char* text, const char* button1,
		const char* button2 = NULL, const char* button3 = NULL,
		button_width width = B_WIDTH_AS_USUAL, alert_type type = B_INFO_ALERT);
	BAlert(const char* title, const char* text, const char* button1,
		const char* button2, const char* button3, button_width width,
		button_spacing spacing, alert_type type = B_INFO_ALERT);
	virtual ~BAlert();

	int32 Go();
	status_t Go(BInvoker* invoker);

	void SetShortcut(int32 index, char key);
	char Shortcut(int32 index) const;
	BButton* ButtonAt(int32 index) const;
	int32 CountButtons() const;
	const char* Text() const;
	alert_type Type() const;

	virtual void MessageReceived(BMessage* message);
	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual bool QuitRequested();

private:
	struct Data;

	Data* fAlertData;
};

#endif
