/*
 * Lets a test run an application, feed it input and look at its windows. StartApplication runs the
 * application on a thread of its own and StopApplication ends and joins it; a locked map connects
 * the two. Input calls hand events to the running Display, or return B_NO_INIT when there is none.
 * WaitForIdle lets a test wait until what the input set off has been handled before it checks
 * results. The view helpers lock the window while they read it.
 */
#include <InterfaceTesting.h>

#include <AppDefs.h>
#include <Application.h>
#include <Button.h>
#include <LooperTesting.h>
#include <Message.h>
#include <MessageTimer.h>
#include <Messenger.h>
#include <OS.h>
#include <View.h>
#include <WaitTesting.h>
#include <Window.h>

#include <Display.h>
#include <DisplayScale.h>
#include <InputMessage.h>
#include <KeyMap.h>
#include <SDLInput.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

using WaitTesting::WaitUntil;

namespace {

// In microseconds, five seconds in all: StartApplication's two waits share it.
const bigtime_t kStartTimeout = 5000000;

// Shared by the map, the application's thread and a waiting StopApplication, so it lives until the
// last of them lets go. done is guarded by lock and announced through ended. thread must be joined
// before the last reference goes, or std::thread ends the process.
struct RunningApplication {
	std::thread thread;
	std::mutex lock;
	std::condition_variable ended;
	bool done = false;
};

// Guards sApplications only. It isn't held while waiting for an application, so others can be
// started and stopped meanwhile.
std::mutex sApplicationsLock;
std::map<BApplication*, std::shared_ptr<RunningApplication>> sApplications;


Display*
InputDisplay()
{
	return Display::Running();
}


uint32
WithCommand(uint32 modifiers)
{
	// Ctrl is the command key: both bits come together, as from the
	// keyboard.
	if ((modifiers & (B_COMMAND_KEY | B_CONTROL_KEY)) != 0)
		modifiers |= B_COMMAND_KEY | B_CONTROL_KEY;
	return modifiers;
}


// Sends a key down and then its key up, both with the same text and modifiers. A negative key is
// looked up from the first byte; function keys pass their own, as they all share one byte.
status_t
SendKey(Display* display, BWindow* window, const char* bytes, int32 length,
	uint32 modifiers, int32 key = -1)
{
	std::string text(bytes, length);
	if (key < 0)
		key = scancode_for_byte(static_cast<unsigned char>(text[0]));
	for (uint32 what : {uint32(B_KEY_DOWN), uint32(B_KEY_UP)}) {
		status_t status = display->DeliverInput(window,
			InputMessage::Key(what, text.c_str(), key, modifiers));
		// The key down may have closed the window; that is no failure.
		if (status != B_OK)
			return what == B_KEY_DOWN ? status : B_OK;
	}
	return B_OK;
}


// Searches depth first, parents before children, and keeps the first match: once found is set, the
// remaining calls return at once. The caller holds the window's lock.
void
FindButtonIn(BView* view, const char* label, BButton** found)
{
	if (*found != NULL)
		return;
	BButton* button = dynamic_cast<BButton*>(view);
	if (button != NULL && button->Label() != NULL
		&& strcmp(button->Label(), label) == 0) {
		*found = button;
		return;
	}
	for (int32 i = 0; i < view->CountChildren(); i++)
		FindButtonIn(view->ChildAt(i), label, found);
}

}


namespace InterfaceTesting {


void
UseHeadlessDisplay()
{
	Display::ChooseHeadless();
}


void
SetHeadlessScreenSize(float width, float height)
{
	Display::SetHeadlessScreenSize(width, height);
}


void
SetHeadlessScale(float scale)
{
	Display::SetHeadlessScale(scale);
}


float
ChooseScale(const char* setting, const char* desktop, const char* resources,
	std::vector<std::string>* warnings)
{
	return DisplayScale::Choose(DisplayScale::Sources{setting, desktop,
									resources},
		warnings);
}


bool
IsHeadless()
{
	return Display::HeadlessChosen();
}


bool
DisplayRunning()
{
	return Display::Running() != NULL;
}


status_t
StartApplication(BApplication* app)
{
	if (app == NULL || app->InitCheck() != B_OK)
		return B_BAD_VALUE;
	auto running = std::make_shared<RunningApplication>();
	{
		std::lock_guard<std::mutex> lock(sApplicationsLock);
		if (sApplications.count(app) != 0 || app->Thread() >= 0)
			return B_NOT_ALLOWED;
		// Entered before the thread starts, so a second call for the same application is refused.
		// It stays after a time-out, so StopApplication can still be used.
		sApplications[app] = running;
	}
	running->thread = std::thread([app, running] {
		app->Run();
		std::lock_guard<std::mutex> lock(running->lock);
		running->done = true;
		running->ended.notify_all();
	});

	// Ready once ReadyToRun and whatever it posted have been handled.
	bigtime_t deadline = system_time() + kStartTimeout;
	if (!WaitUntil([app] { return app->Thread() >= 0; }, kStartTimeout))
		return B_TIMED_OUT;
	// If the thread took 2 of the 5 seconds to appear, 3 are left for the looper; max keeps a late
	// start from giving a negative time-out.
	return LooperTesting::WaitForLooper(app,
		std::max(bigtime_t(0), deadline - system_time()));
}


// Returns B_BAD_VALUE for an application that StartApplication didn't start. After B_TIMED_OUT the
// entry is kept, so the call can be repeated.
status_t
StopApplication(BApplication* app, bigtime_t timeout)
{
	std::shared_ptr<RunningApplication> running;
	{
		std::lock_guard<std::mutex> lock(sApplicationsLock);
		auto found = sApplications.find(app);
		if (found == sApplications.end())
			return B_BAD_VALUE;
		running = found->second;
	}
	BMessenger(app).SendMessage(B_QUIT_REQUESTED);
	{
		std::unique_lock<std::mutex> lock(running->lock);
		if (!running->ended.wait_for(lock, std::chrono::microseconds(timeout),
				[&running] { return running->done; }))
			return B_TIMED_OUT;
	}
	// The application's Run has returned by now, so the join is short. It must come before the
	// erase, which may drop the last reference to the thread object.
	running->thread.join();
	std::lock_guard<std::mutex> lock(sApplicationsLock);
	sApplications.erase(app);
	return B_OK;
}


std::vector<BWindow*>
ShownWindows()
{
	std::vector<BWindow*> windows;
	if (Display* display = Display::Running()) {
		for (const Display::ShownWindow& shown : display->ShownWindows())
			windows.push_back(shown.window);
	}
	return windows;
}


// With a title, a window already shown matches too. Without one, only a window shown after the
// call does: if the count was 3, an order of 4 passes and 3 does not.
BWindow*
WaitForWindow(const char* title, bigtime_t timeout)
{
	Display* display = Display::Running();
	int64 shownBefore = display != NULL ? display->ShowCount() : 0;
	BWindow* found = NULL;
	WaitUntil(
		[&] {
			Display* display = Display::Running();
			if (display == NULL)
				return false;
			for (const Display::ShownWindow& shown : display->ShownWindows()) {
				if (title != NULL ? shown.title == title
								  : shown.order > shownBefore) {
					found = shown.window;
					return true;
				}
			}
			return false;
		},
		timeout);
	return found;
}


status_t
WaitForWindowToQuit(BWindow* window, bigtime_t timeout)
{
	if (window == NULL)
		return B_BAD_VALUE;
	// Made before waiting, so the window itself isn't touched once it may be gone.
	BMessenger messenger = LooperTesting::MessengerIfLive(window);
	return WaitUntil([&] { return !messenger.IsValid(); }, timeout)
		? B_OK
		: B_TIMED_OUT;
}


// B_CANCELED means the window quit, B_TIMED_OUT that it stayed busy; other errors come from
// WaitForLooper.
status_t
WaitForIdle(BWindow* window, bigtime_t timeout)
{
	if (window == NULL)
		return B_BAD_VALUE;
	bigtime_t deadline = system_time() + timeout;
	// The window may quit while it is waited for, or have quit already: it
	// is only touched while its messenger says it is still there.
	BMessenger messenger = LooperTesting::MessengerIfLive(window);
	status_t status = B_TIMED_OUT;
	WaitUntil(
		[&] {
			if (!messenger.IsValid()) {
				status = B_CANCELED;
				return true;
			}
			status = LooperTesting::WaitForLooper(window,
				std::max(bigtime_t(0), deadline - system_time()));
			if (status != B_OK)
				return true;
			// What the handled messages posted in turn comes after the
			// marker.
			Display* display = Display::Running();
			if (window->CountQueuedMessages() == 0
				&& (display == NULL || display->IsIdle(window)))
				return true;
			// Replaces the B_OK from the looper, or a wait that runs out here would report
			// success.
			status = B_TIMED_OUT;
			return false;
		},
		timeout);
	return status;
}


status_t
Click(BWindow* window, BPoint where, uint32 buttons, uint32 modifiers,
	int32 clicks)
{
	Display* display = InputDisplay();
	if (display == NULL || window == NULL)
		return B_NO_INIT;
	// Moves the pointer first, so that it is already in place when the press arrives, as with a
	// real mouse.
	status_t status = MouseMove(window, where);
	if (status != B_OK)
		return status;
	status = display->DeliverInput(window,
		InputMessage::Mouse(B_MOUSE_DOWN, where, buttons, modifiers, clicks));
	if (status != B_OK)
		return status;
	// The press may have closed the window; the release then goes nowhere.
	display->DeliverInput(window,
		InputMessage::Mouse(B_MOUSE_UP, where, 0, modifiers));
	return B_OK;
}


status_t
ClickView(BView* view, BPoint where, uint32 buttons, uint32 modifiers,
	int32 clicks)
{
	if (view == NULL)
		return B_BAD_VALUE;
	BWindow* window = view->Window();
	if (window == NULL || !window->Lock())
		return B_BAD_VALUE;
	BPoint inWindow = view->ConvertToWindow(where);
	window->Unlock();
	return Click(window, inWindow, buttons, modifiers, clicks);
}


status_t
MouseDown(BWindow* window, BPoint where, uint32 buttons, uint32 modifiers)
{
	Display* display = InputDisplay();
	if (display == NULL || window == NULL)
		return B_NO_INIT;
	return display->DeliverInput(window,
		InputMessage::Mouse(B_MOUSE_DOWN, where, buttons, modifiers));
}


status_t
MouseMove(BWindow* window, BPoint where)
{
	Display* display = InputDisplay();
	if (display == NULL || window == NULL)
		return B_NO_INIT;
	BPoint last;
	uint32 buttons = 0;
	// A move carries the buttons the display reports as pressed, so one made between MouseDown and
	// MouseUp can act as a drag.
	display->MouseState(window, &last, &buttons);
	return display->DeliverInput(window,
		InputMessage::Mouse(B_MOUSE_MOVED, where, buttons, 0));
}


status_t
MouseUp(BWindow* window, BPoint where)
{
	Display* display = InputDisplay();
	if (display == NULL || window == NULL)
		return B_NO_INIT;
	return display->DeliverInput(window,
		InputMessage::Mouse(B_MOUSE_UP, where, 0, 0));
}


status_t
Wheel(BWindow* window, BPoint where, float deltaX, float deltaY,
	uint32 modifiers)
{
	Display* display = InputDisplay();
	if (display == NULL || window == NULL)
		return B_NO_INIT;
	return display->DeliverInput(window,
		InputMessage::Wheel(where, deltaX, deltaY, modifiers));
}


// Feeds SDL events through SDLInput, where the other mouse calls build an InputMessage themselves,
// so x and y are device pixels. B_OK says the events were passed on, not that a view used them.
status_t
ClickAtDevicePixel(BWindow* window, int32 x, int32 y)
{
	Display* display = InputDisplay();
	if (display == NULL || window == NULL)
		return B_NO_INIT;
	SDLInput input(*display);
	SDL_Event event = {};
	event.type = SDL_MOUSEBUTTONDOWN;
	event.button.button = SDL_BUTTON_LEFT;
	event.button.state = SDL_PRESSED;
	event.button.clicks = 1;
	event.button.x = x;
	event.button.y = y;
	input.Handle(window, event);
	event.type = SDL_MOUSEBUTTONUP;
	event.button.state = SDL_RELEASED;
	input.Handle(window, event);
	return B_OK;
}


status_t
PressKey(BWindow* window, int32 byte, uint32 modifiers)
{
	Display* display = InputDisplay();
	if (display == NULL || window == NULL)
		return B_NO_INIT;
	if (byte <= 0 || byte > 0xff)
		return B_BAD_VALUE;
	char bytes[3];
	int32 length;
	if (byte < 0x80) {
		bytes[0] = char(byte);
		length = 1;
	} else {
		// Codes from 0x80 up become two UTF-8 bytes: 0xE9 gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 =
		// 0xA9.
		bytes[0] = char(0xC0 | (byte >> 6));
		bytes[1] = char(0x80 | (byte & 0x3F));
		length = 2;
	}
	bytes[length] = '\0';
	return SendKey(display, window, bytes, length, WithCommand(modifiers));
}


status_t
PressFunctionKey(BWindow* window, int32 key, uint32 modifiers)
{
	Display* display = InputDisplay();
	if (display == NULL || window == NULL)
		return B_NO_INIT;
	if (key < B_F1_KEY || key > B_F12_KEY)
		return B_BAD_VALUE;
	const char bytes[] = {char(B_FUNCTION_KEY), '\0'};
	return SendKey(display, window, bytes, 1, WithCommand(modifiers), key);
}


// Sends each character as its own key down and up, without modifiers. A failure stops it, with the
// characters before already sent.
status_t
TypeText(BWindow* window, const char* utf8)
{
	Display* display = InputDisplay();
	if (display == NULL || window == NULL)
		return B_NO_INIT;
	if (utf8 == NULL)
		return B_BAD_VALUE;
	for (const char* c = utf8; *c != '\0';) {
		int32 length = 1;
		// Bytes of the form 10xxxxxx continue a character, so 0xC3 0xA9 goes out as one key of
		// length 2. The terminator isn't such a byte, so the loop can't run past the end.
		while ((static_cast<unsigned char>(c[length]) & 0xC0) == 0x80)
			length++;
		status_t status = SendKey(display, window, c, length, 0);
		if (status != B_OK)
			return status;
		c += length;
	}
	return B_OK;
}


void
UseManualTimerClock()
{
	MessageTimer::UseManualClock(true);
}


int32
AdvanceTimerClock(bigtime_t delta)
{
	return MessageTimer::Advance(delta);
}


int32
CountTimers()
{
	return MessageTimer::CountTimers();
}


status_t
CloseWindow(BWindow* window)
{
	Display* display = InputDisplay();
	if (display == NULL || window == NULL)
		return B_NO_INIT;
	return display->DeliverClose(window);
}


// The window is unlocked again on return, so the pointer holds only while the window keeps the
// view.
BView*
FindView(BWindow* window, const char* name)
{
	if (window == NULL || name == NULL || !window->Lock())
		return NULL;
	BView* view = window->FindView(name);
	window->Unlock();
	return view;
}


BButton*
FindButton(BWindow* window, const char* label)
{
	if (window == NULL || label == NULL || !window->Lock())
		return NULL;
	BButton* found = NULL;
	for (int32 i = 0; i < window->CountChildren() && found == NULL; i++)
		FindButtonIn(window->ChildAt(i), label, &found);
	window->Unlock();
	return found;
}


// Clicks the middle of the button instead of invoking it, so the press takes the same path as
// other input. For bounds from 0 to 80 across, the click lands at 40.
status_t
PressButton(BWindow* window, const char* label)
{
	BButton* button = FindButton(window, label);
	if (button == NULL)
		return B_NAME_NOT_FOUND;
	if (!window->Lock())
		return B_BAD_VALUE;
	BRect bounds = button->Bounds();
	BPoint middle = button->ConvertToWindow(
		BPoint((bounds.left + bounds.right) / 2,
			(bounds.top + bounds.bottom) / 2));
	window->Unlock();
	return Click(window, middle);
}


status_t
RenderToPNG(BWindow* window, const char* path)
{
	if (window == NULL || path == NULL)
		return B_BAD_VALUE;
	Display* display = Display::Running();
	if (display == NULL || !window->Lock())
		return B_NO_INIT;
	// Brings the window up to date first; the lock is held until the frame has been written.
	window->UpdateIfNeeded();
	status_t status = display->WriteFramePNG(window, path);
	window->Unlock();
	return status;
}


// Copies the display's record of the window. On B_BAD_VALUE hints is left untouched; it must not
// be null.
status_t
GetWindowManagerHints(BWindow* window, WindowManagerHints* hints)
{
	Display* display = Display::Running();
	WindowHints known;
	BWindow* transientFor = NULL;
	if (display == NULL
		|| !display->WindowManagerHints(window, &known, &transientFor))
		return B_BAD_VALUE;
	hints->type = WindowHints::KindName(known.kind);
	hints->transientFor = transientFor;
	hints->decorated = known.decorated;
	hints->resizable = known.resizable;
	hints->minimizable = known.minimizable;
	hints->zoomable = known.zoomable;
	hints->closable = known.closable;
	hints->minWidth = known.minWidth;
	hints->minHeight = known.minHeight;
	hints->maxWidth = known.maxWidth;
	hints->maxHeight = known.maxHeight;
	return B_OK;
}

}
