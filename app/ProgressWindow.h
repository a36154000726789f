#ifndef RAYDRIFT_PROGRESS_WINDOW_H
#define RAYDRIFT_PROGRESS_WINDOW_H

#include <Window.h>

#include <atomic>
#include <memory>

class BButton;
class BStatusBar;

// The window's own messages: the bar's new position ("value", 0 to
// kProgressSteps) and the Cancel button.
enum {
	PROGRESS_SET = 'prgs',
	PROGRESS_CANCEL = 'prgc',
};

const float kProgressSteps = 1000;

// The modal window of a long open or save: its title says what is being
// done, the bar how far it got, and Cancel (or Escape) raises the shared
// flag the work looks at. Its own thread draws it while the window doing
// the work is busy; that window closes it when the work ends.
class ProgressWindow : public BWindow {
public:
	ProgressWindow(const char* title, BRect over,
		std::shared_ptr<std::atomic<bool>> cancel);
	virtual ~ProgressWindow();

	virtual void MessageReceived(BMessage* message);
	virtual void DispatchMessage(BMessage* message, BHandler* handler);

private:
	void Cancel();

	std::shared_ptr<std::atomic<bool>> fCancel;
	BStatusBar* fBar;
	BButton* fCancelButton;
};

#endif
