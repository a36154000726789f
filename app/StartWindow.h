#ifndef RAYDRIFT_START_WINDOW_H
#define RAYDRIFT_START_WINDOW_H

#include <Window.h>

class Capture;

// The dialog's own messages, and the two results it posts to the capture's
// looper (the main window).
enum {
	START_DEVICE = 'devi',
	START_SCROLL = 'scro',
	START_CANCEL = 'canc',
	START_START = 'tart',
};

// The modal start dialog: picks the device and the scroll option, writes
// both straight into the capture, and posts exactly one 'tart' or 'canc'
// to the capture's looper before it quits.
class StartWindow : public BWindow {
public:
	StartWindow(Capture* capture);
	virtual ~StartWindow();

	virtual void MessageReceived(BMessage* message);

private:
	void Finish(uint32 result);

	Capture* fCapture;
};

#endif
