/*
 * Runs SDL on a thread of its own and connects it to the display's window records. Calls from
 * other threads become commands in a queue; the display thread wakes, handles SDL's events, then
 * runs the commands, which read the record as it is at that moment and not as it was when they
 * were queued. In the other direction, window events become frame, focus and close notices, and
 * input goes to fInput. Start returns only once the thread has reported success or failure, and
 * Stop lets the queued commands finish before SDL closes.
 */
#include "SDLDisplay.h"

#include "DisplayScale.h"
#include "SDLInput.h"
#include "WindowFrame.h"
#include "X11Errors.h"
#include "X11Resources.h"
#include "X11WindowHints.h"

#include <AppDefs.h>
#include <Message.h>
#include <OS.h>

#include <cairo.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

Display*
SDLDisplay::Start(std::string* reason)
{
	// An empty variable counts as unset, and X11 is preferred when both are set.
	const char* x11 = getenv("DISPLAY");
	const char* wayland = getenv("WAYLAND_DISPLAY");
	if ((x11 == NULL || x11[0] == '\0')
		&& (wayland == NULL || wayland[0] == '\0')) {
		*reason = "DISPLAY is not set";
		return NULL;
	}

	// Only a real screen will do: SDL would otherwise fall back to drivers
	// that show nothing to anyone.
	SDL_SetHint(SDL_HINT_VIDEODRIVER,
		x11 != NULL && x11[0] != '\0' ? "x11" : "wayland");

	SDLDisplay* display = new SDLDisplay;
	std::promise<std::string> started;
	std::future<std::string> result = started.get_future();
	display->fThread = std::thread(&SDLDisplay::Run, display, &started);
	// Waits for Run's report: an empty string means that SDL is up, anything else is the error.
	// After an error Run returns at once, so the join is short and the destructor's Stop finds no
	// thread left to join.
	std::string error = result.get();
	if (!error.empty()) {
		display->fThread.join();
		delete display;
		if (x11 != NULL && x11[0] != '\0')
			*reason = std::string("cannot reach the X server at ") + x11;
		else
			*reason = std::string("cannot reach the Wayland compositor at ")
				+ wayland;
		*reason += " (" + error + ")";
		return NULL;
	}
	return display;
}


SDLDisplay::SDLDisplay() :
	fReady(false),
	fQuitting(false),
	fWakePending(false),
	fRefreshWanted(false),
	fWakeEvent(0),
	fScale(1),
	fRefreshPeriod(1.0 / 60),
	fInput(*this)
{
}


SDLDisplay::~SDLDisplay()
{
	// The thread uses the members, so it has to end before they are destroyed.
	Stop();
}


BRect
SDLDisplay::ScreenFrame()
{
	std::lock_guard<std::mutex> lock(fScreenLock);
	return fScreen;
}


float
SDLDisplay::Scale()
{
	return fScale.load();
}


void
SDLDisplay::Queue(Command command)
{
	{
		std::lock_guard<std::mutex> lock(fCommandLock);
		fCommands.push_back(std::move(command));
	}
	// Only the caller that turns the flag from false to true pushes an event; later commands share
	// that wake. HandleEvent clears the flag before RunCommands empties the queue, so a command
	// that comes after the clearing pushes its own event and does not wait for an unrelated one.
	if (fReady.load() && !fWakePending.exchange(true)) {
		SDL_Event wake = {};
		wake.type = fWakeEvent;
		SDL_PushEvent(&wake);
	}
}


void
SDLDisplay::BackendAdd(Record& record)
{
	Queue(Command{kCreate, record.window, {}});
}


void
SDLDisplay::BackendRemove(Record& record)
{
	fFramesQueued.erase(record.window);
	Queue(Command{kDestroy, record.window, {}});
}


void
SDLDisplay::BackendShow(Record& record)
{
	Queue(Command{kShow, record.window, {}});
}


void
SDLDisplay::BackendTitle(Record& record)
{
	Queue(Command{kTitle, record.window, {}});
}


void
SDLDisplay::BackendFrame(Record& record)
{
	// Counts the frames still on their way to SDL. Two quick moves make it 2, and
	// HandleFrameChange ignores what X reports until both kFrame commands have run.
	fFramesQueued[record.window]++;
	Queue(Command{kFrame, record.window, {}});
}


void
SDLDisplay::BackendHints(Record& record)
{
	Queue(Command{kHints, record.window, {}});
}


void
SDLDisplay::BackendRaise(Record& record)
{
	Queue(Command{kRaise, record.window, {}});
}


void
SDLDisplay::BackendPresent(Record& record, const std::vector<BRect>& rects)
{
	Queue(Command{kPresent, record.window, rects});
}


void
SDLDisplay::BackendClipboard()
{
	Queue(Command{kClipboard, NULL, {}});
}


void
SDLDisplay::WakeForRefresh()
{
	// Set before the wake, so that the loop finds it when it comes round. The wake flag is shared
	// with Queue, and one event serves both.
	fRefreshWanted.store(true);
	if (fReady.load() && !fWakePending.exchange(true)) {
		SDL_Event wake = {};
		wake.type = fWakeEvent;
		SDL_PushEvent(&wake);
	}
}


void
SDLDisplay::Stop()
{
	// After the join the thread is no longer joinable, so a second call, such as the destructor's,
	// returns here.
	if (!fThread.joinable())
		return;
	// The flag goes up before the event, since the loop may be asleep in SDL_WaitEvent without a
	// timeout and looks at the flag only after it wakes.
	fQuitting.store(true);
	if (fReady.load()) {
		SDL_Event wake = {};
		wake.type = fWakeEvent;
		SDL_PushEvent(&wake);
	}
	fThread.join();
}


// #pragma mark - The display thread


void
SDLDisplay::Run(std::promise<std::string>* started)
{
	// Without it the first SDL_GetWindowSurface recreates the X window when
	// Mesa is there; the software path is faster here anyway.
	SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
	// SDL would otherwise catch SIGINT and SIGTERM and turn them into quit events, which
	// HandleEvent does not handle.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	// SDL asks the compositor by default to step aside for its windows, as suits a full-screen
	// game; these are ordinary windows.
	SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
	// SDL_Quit puts back the handler SDL found, and the X connection's last
	// errors arrive after that.
	IgnoreX11ProtocolErrors();
	if (SDL_Init(SDL_INIT_VIDEO) != 0) {
		// The report must not be empty, because Start takes an empty string for success; hence the
		// substitute text.
		std::string error = SDL_GetError();
		started->set_value(
			error.empty() ? "the video system did not start" : error);
		return;
	}
	const char* driver = SDL_GetCurrentVideoDriver();
	// SDL_Init has installed SDL's own X error handler over the one set above, so it is set once
	// more.
	if (driver != NULL && strcmp(driver, "x11") == 0)
		IgnoreX11ProtocolErrors();
	// Must be known before fReady is set: other threads read it without a lock as soon as they see
	// fReady true.
	fWakeEvent = SDL_RegisterEvents(1);
	std::string resources;
	if (driver != NULL && strcmp(driver, "x11") == 0)
		resources = ReadX11Resources();
	float scale = DisplayScale::FromEnvironment(resources.c_str());
	fScale.store(scale);
	SDL_Rect bounds;
	if (SDL_GetDisplayBounds(0, &bounds) == 0) {
		std::lock_guard<std::mutex> lock(fScreenLock);
		fScreen = DisplayScale::LogicalFrame(bounds.x, bounds.y, bounds.w,
			bounds.h, scale);
	}
	SDL_DisplayMode mode;
	// SDL gives a rate of 0 when it does not know it; the constructor's 1/60 second then stays.
	if (SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0)
		fRefreshPeriod = 1.0 / mode.refresh_rate;
	SDL_StartTextInput();
	// The scale, the screen's frame and the wake event are all in place by now, so the caller that
	// Start releases can use them at once.
	fReady.store(true);
	started->set_value("");

	using Clock = std::chrono::steady_clock;
	Clock::time_point nextRefresh = Clock::now();
	const auto period = std::chrono::duration_cast<Clock::duration>(
		std::chrono::duration<double>(fRefreshPeriod));
	while (!fQuitting.load()) {
		// With no refresh wanted the thread sleeps until an event comes. Otherwise it sleeps until
		// the refresh is due: at 60 Hz, a request 10 ms after the last refresh waits 6 ms, the
		// rest of the 16.67 ms period cut to whole milliseconds. In the last fraction the timeout
		// is 0 and the loop polls until the time has come.
		int timeout = -1;
		if (fRefreshWanted.load()) {
			auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
				nextRefresh - Clock::now())
							.count();
			timeout = wait > 0 ? int(wait) : 0;
		}
		SDL_Event event;
		bool got = timeout < 0 ? SDL_WaitEvent(&event) == 1
							   : SDL_WaitEventTimeout(&event, timeout) == 1;
		if (got) {
			HandleEvent(event);
			// Empties SDL's queue first, so a burst of events is handled before the commands run.
			while (SDL_PollEvent(&event) == 1)
				HandleEvent(event);
		}
		RunCommands();
		if (fRefreshWanted.load() && Clock::now() >= nextRefresh) {
			// Cleared before the refreshes are posted, so that a request made meanwhile is kept
			// for the next period.
			fRefreshWanted.store(false);
			nextRefresh = Clock::now() + period;
			PostRefreshes();
		}
	}

	// What was queued before the quit still runs, in order, while SDL is up.
	RunCommands();
	for (auto& entry : fSDLWindows)
		SDL_DestroyWindow(entry.second);
	fSDLWindows.clear();
	fByID.clear();
	// From here on Queue only stores its commands and pushes no event to SDL, which is about to
	// close.
	fReady.store(false);
	SDL_Quit();
}


void
SDLDisplay::RunCommands()
{
	std::deque<Command> commands;
	{
		std::lock_guard<std::mutex> lock(fCommandLock);
		// Takes the whole queue in one step, so other threads can go on queueing while the
		// commands run in their order.
		commands.swap(fCommands);
	}
	for (Command& command : commands)
		RunCommand(command);
}


// Each command takes what it needs of the record under fLock and calls SDL
// without it: SDL calls may wait for the X server.
void
SDLDisplay::RunCommand(Command& command)
{
	// This and kClipboard come before the lookup below, since neither has an SDL window to find.
	if (command.type == kCreate) {
		CreateSDLWindow(command.window);
		return;
	}
	if (command.type == kClipboard) {
		std::string text;
		{
			std::lock_guard<std::mutex> lock(fLock);
			text = fClipboard;
		}
		// SDL then answers the other programs' requests for it from its
		// event pump, on this thread.
		SDL_SetClipboardText(text.c_str());
		return;
	}
	SDL_Window* window = SDLWindowOf(command.window);
	// A window that SDL could not create, or that is already destroyed, has no entry.
	if (window == NULL)
		return;
	switch (command.type) {
		case kDestroy:
			fSDLWindows.erase(command.window);
			// The ID has to be asked for while the SDL window still exists. Without the entry,
			// late events for that ID find no window and are dropped.
			fByID.erase(SDL_GetWindowID(window));
			SDL_DestroyWindow(window);
			break;
		case kShow:
			ShowSDLWindow(command.window, window);
			break;
		case kTitle:
		{
			std::string title;
			{
				std::lock_guard<std::mutex> lock(fLock);
				Record* record = Find(command.window);
				// The window was removed after the command was queued; its kDestroy follows.
				if (record == NULL)
					return;
				title = record->title;
			}
			SDL_SetWindowTitle(window, title.c_str());
			break;
		}
		case kFrame:
		{
			BRect frame;
			{
				std::lock_guard<std::mutex> lock(fLock);
				Record* record = Find(command.window);
				if (record == NULL)
					return;
				frame = record->frame;
				auto queued = fFramesQueued.find(command.window);
				// The entry goes when the count reaches 0, because HandleFrameChange tests only
				// whether there is one. That method runs on this thread too, so it cannot come
				// between this and the SDL calls below.
				if (queued != fFramesQueued.end() && --queued->second <= 0)
					fFramesQueued.erase(queued);
			}
			int x;
			int y;
			int width;
			int height;
			DisplayScale::DeviceFrame(frame, fScale.load(), &x, &y, &width,
				&height);
			SDL_SetWindowPosition(window, x, y);
			SDL_SetWindowSize(window, width, height);
			break;
		}
		case kHints:
		{
			WindowHints hints;
			{
				std::lock_guard<std::mutex> lock(fLock);
				Record* record = Find(command.window);
				if (record == NULL)
					return;
				hints = record->hints;
			}
			ApplyX11WindowHints(window, hints.Scaled(fScale.load()));
			break;
		}
		case kRaise:
			SDL_RaiseWindow(window);
			break;
		case kPresent:
		{
			// Presents the pixels the window has now; a window hidden since the command was queued
			// gives none.
			std::shared_ptr<WindowFrame> pixels = ShownPixels(command.window);
			if (pixels != NULL)
				Present(window, pixels, &command.rects);
			break;
		}
		default:
			break;
	}
}


SDL_Window*
SDLDisplay::SDLWindowOf(BWindow* window)
{
	auto found = fSDLWindows.find(window);
	return found != fSDLWindows.end() ? found->second : NULL;
}


std::shared_ptr<WindowFrame>
SDLDisplay::ShownPixels(BWindow* window)
{
	// The returned pointer keeps the pixels alive after fLock is released. Present can then take
	// the frame's own lock without holding fLock, the order WindowFrame asks for.
	std::lock_guard<std::mutex> lock(fLock);
	Record* record = Find(window);
	if (record == NULL || !record->shown)
		return NULL;
	return record->pixels;
}


void
SDLDisplay::CreateSDLWindow(BWindow* window)
{
	std::string title;
	BRect frame;
	window_type type;
	uint32 windowFlags;
	WindowHints hints;
	{
		std::lock_guard<std::mutex> lock(fLock);
		Record* record = Find(window);
		if (record == NULL)
			return;
		title = record->title;
		frame = record->frame;
		type = record->type;
		windowFlags = record->flags;
		hints = record->hints;
	}

	// Created hidden, so the hints are in place before the window manager sees the window.
	Uint32 flags = SDL_WINDOW_HIDDEN;
	// A menu takes this branch whatever its flags say, so it is never made resizable.
	if (type == B_MENU_WINDOW) {
		flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR
			| SDL_WINDOW_BORDERLESS;
	} else if ((windowFlags & B_NOT_RESIZABLE) == 0)
		flags |= SDL_WINDOW_RESIZABLE;
	// Takes away only the window manager's decoration; the window may still be resizable.
	if (type == B_BORDERED_WINDOW)
		flags |= SDL_WINDOW_BORDERLESS;
	int x;
	int y;
	int width;
	int height;
	DisplayScale::DeviceFrame(frame, fScale.load(), &x, &y, &width, &height);
	SDL_Window* sdlWindow = SDL_CreateWindow(title.c_str(), x, y, width, height,
		flags);
	// With no entry in the maps, the later commands for this window are skipped.
	if (sdlWindow == NULL)
		return;
	// Before the window is first mapped, when window managers read them.
	ApplyX11WindowHints(sdlWindow, hints.Scaled(fScale.load()));
	// A removal meanwhile queued its kDestroy after this command.
	fSDLWindows[window] = sdlWindow;
	fByID[SDL_GetWindowID(sdlWindow)] = window;
	std::shared_ptr<WindowFrame> pixels = ShownPixels(window);
	// The record may have been marked shown before this command ran; the window then comes up with
	// its contents at once.
	if (pixels != NULL) {
		SDL_ShowWindow(sdlWindow);
		Present(sdlWindow, pixels, NULL);
	}
}


void
SDLDisplay::ShowSDLWindow(BWindow* window, SDL_Window* sdlWindow)
{
	bool shown;
	window_type type;
	std::shared_ptr<WindowFrame> pixels;
	SDL_Window* parent = NULL;
	{
		std::lock_guard<std::mutex> lock(fLock);
		Record* record = Find(window);
		if (record == NULL)
			return;
		shown = record->shown;
		type = record->type;
		pixels = record->pixels;
		// Only marks it transient: the display blocks the others itself.
		if (shown)
			parent = SDLWindowOf(record->transientFor);
	}
	// kShow carries no direction: the record's present state decides. If a show and a hide are
	// queued close together, both commands may find the window hidden and hide it.
	if (!shown) {
		SDL_HideWindow(sdlWindow);
		return;
	}
	if (parent != NULL)
		SDL_SetWindowModalFor(sdlWindow, parent);
	SDL_ShowWindow(sdlWindow);
	// Raising also asks for the input focus, so menus are shown without it.
	if (type != B_MENU_WINDOW)
		SDL_RaiseWindow(sdlWindow);
	Present(sdlWindow, pixels, NULL);
}


void
SDLDisplay::Present(SDL_Window* window,
	const std::shared_ptr<WindowFrame>& pixels, const std::vector<BRect>* rects)
{
	// Asked for on each call, because SDL makes a window's surface invalid when the window is
	// resized.
	SDL_Surface* target = SDL_GetWindowSurface(window);
	if (target == NULL)
		return;

	std::vector<SDL_Rect> areas;
	{
		// Keeps the window from drawing into the pixels while they are copied.
		std::lock_guard<std::mutex> frameLock(pixels->lock);
		cairo_surface_t* frame = pixels->pixels;
		int width = cairo_image_surface_get_width(frame);
		int height = cairo_image_surface_get_height(frame);
		// Wraps cairo's pixels without copying them, so the surface must be freed before the lock
		// is released. The format has no alpha, so the blit copies colours and blends nothing.
		SDL_Surface* source
			= SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(
													 frame),
				width, height, 32, cairo_image_surface_get_stride(frame),
				SDL_PIXELFORMAT_RGB888);
		if (source == NULL)
			return;
		if (rects == NULL)
			areas.push_back(SDL_Rect{0, 0, width, height});
		else {
			// The rects are logical, the frame's pixels the device's.
			for (const BRect& logical : *rects) {
				BRect rect = DisplayScale::ToDevice(logical, pixels->scale);
				// Clips to the frame, whose right and bottom edges are inclusive. In a frame 100
				// pixels wide, a rect from 90 to 120 becomes 90 to 99, a width of 10; one from 120
				// to 130 ends with left beyond right and is dropped.
				int left = std::max(0, int(rect.left));
				int top = std::max(0, int(rect.top));
				int right = std::min(width - 1, int(rect.right));
				int bottom = std::min(height - 1, int(rect.bottom));
				if (left <= right && top <= bottom)
					areas.push_back(SDL_Rect{left, top, right - left + 1,
						bottom - top + 1});
			}
		}
		for (SDL_Rect& area : areas) {
			// SDL_BlitSurface writes the clipped rect back into its destination argument, so it
			// gets a copy and the areas stay as they are for the update below.
			SDL_Rect to = area;
			SDL_BlitSurface(source, &area, target, &to);
		}
		SDL_FreeSurface(source);
	}
	// Sent to the X server once the window may draw again.
	if (!areas.empty())
		SDL_UpdateWindowSurfaceRects(window, areas.data(), int(areas.size()));
}


BWindow*
SDLDisplay::WindowFor(Uint32 windowID)
{
	auto found = fByID.find(windowID);
	return found != fByID.end() ? found->second : NULL;
}


void
SDLDisplay::HandleEvent(const SDL_Event& event)
{
	if (event.type == fWakeEvent) {
		// Nothing else to do: the loop runs the commands after the events.
		fWakePending.store(false);
		return;
	}
	if (event.type == SDL_WINDOWEVENT) {
		HandleWindowEvent(event.window);
		return;
	}
	Uint32 windowID;
	if (!SDLInput::IsInput(event, &windowID))
		return;
	// Input for a window that has been destroyed finds no entry and is dropped.
	if (BWindow* window = WindowFor(windowID))
		fInput.Handle(window, event);
}


void
SDLDisplay::HandleWindowEvent(const SDL_WindowEvent& event)
{
	BWindow* window = WindowFor(event.windowID);
	SDL_Window* sdlWindow = SDLWindowOf(window);
	if (window == NULL || sdlWindow == NULL)
		return;
	switch (event.event) {
		case SDL_WINDOWEVENT_CLOSE:
			DeliverClose(window);
			break;
		// Both read position and size afresh from SDL, so one handler serves them.
		case SDL_WINDOWEVENT_MOVED:
		case SDL_WINDOWEVENT_SIZE_CHANGED:
			HandleFrameChange(window, sdlWindow);
			break;
		case SDL_WINDOWEVENT_LEAVE:
		{
			// The view under the pointer hears that it left.
			int x;
			int y;
			// The pointer is already outside, so its screen position is taken and the window's
			// origin subtracted. A pointer at logical (250, 150) and a window at (300, 100) give
			// (-50, 50).
			SDL_GetGlobalMouseState(&x, &y);
			BPoint where = DisplayScale::ToLogical(BPoint(x, y), fScale.load());
			{
				std::lock_guard<std::mutex> lock(fLock);
				Record* record = Find(window);
				if (record == NULL)
					return;
				where -= record->frame.LeftTop();
			}
			fInput.PointerLeft(window, where);
			break;
		}
		case SDL_WINDOWEVENT_EXPOSED:
		{
			// The kept frame is copied again, so the program need not redraw.
			std::shared_ptr<WindowFrame> pixels = ShownPixels(window);
			if (pixels != NULL)
				Present(sdlWindow, pixels, NULL);
			break;
		}
		case SDL_WINDOWEVENT_FOCUS_GAINED:
		case SDL_WINDOWEVENT_FOCUS_LOST:
			HandleFocus(window, event.event == SDL_WINDOWEVENT_FOCUS_GAINED);
			break;
	}
}


void
SDLDisplay::HandleFrameChange(BWindow* window, SDL_Window* sdlWindow)
{
	int x;
	int y;
	int width;
	int height;
	SDL_GetWindowPosition(sdlWindow, &x, &y);
	SDL_GetWindowSize(sdlWindow, &width, &height);
	BRect frame = DisplayScale::LogicalFrame(x, y, width, height,
		fScale.load());
	// Built before fLock is taken, which keeps the locked part short.
	BMessage* message = new (std::nothrow) BMessage(kMsgWindowFrameChanged);
	if (message != NULL && message->AddRect("frame", frame) != B_OK) {
		delete message;
		message = NULL;
	}

	std::lock_guard<std::mutex> lock(fLock);
	Record* record = Find(window);
	// While a frame the program set is on its way to X, what X says is
	// older: taking it would undo the move (dialogs centred before they
	// were shown came up in the screen's corner). The next event tells.
	if (record == NULL || frame == record->frame
		|| fFramesQueued.count(window) != 0) {
		delete message;
		return;
	}
	// Kept only once the window has it, so the next event tries again.
	if (PostToWindow(*record, message) == B_OK)
		record->frame = frame;
}


void
SDLDisplay::HandleFocus(BWindow* window, bool gained)
{
	// Noted under the lock and raised after it, since SDL may wait for the X server.
	BWindow* modal = NULL;
	{
		std::lock_guard<std::mutex> lock(fLock);
		Record* record = Find(window);
		if (record == NULL)
			return;
		if (gained) {
			// A blocked window does not keep the focus: its modal window
			// comes back on top.
			if (BlockedByModal(*record))
				modal = TopModal()->window;
			SetActive(record);
		} else if (fActive == window)
			SetActive(NULL);
	}
	if (SDL_Window* modalWindow = SDLWindowOf(modal))
		SDL_RaiseWindow(modalWindow);
}
