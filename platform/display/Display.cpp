/*
 * Runs the process's current display, SDL or headless, and keeps a record for each window added to
 * it. Calls look up the record under fLock, then change it, tell the backend or send the window a
 * message. Redrawing is a loop: RequestRefresh() marks the window and wakes the display,
 * PostRefreshes() posts an update, and FrameDone() presents the result and wakes again if more was
 * asked for meanwhile. Input comes through DeliverInput(), which applies modal blocking. Headless,
 * this code also decides which window is active.
 */
#include "Display.h"

#include "HeadlessDisplay.h"
#include "SDLDisplay.h"
#include "WindowFrame.h"

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <ModifiersSource.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <unistd.h>

namespace {

// Guards the display pointer, the stopped list and the headless size. The two atomics are read
// without it.
std::mutex sDisplayLock;
Display* sDisplay = NULL;
// Allocated and never deleted, so that it outlasts static destruction and the displays in it stay
// reachable.
std::vector<Display*>* sStopped = new std::vector<Display*>;
std::atomic<bool> sHeadless(false);
std::atomic<uint32> sModifiers(0);
float sHeadlessWidth = 1024;
float sHeadlessHeight = 768;

// The kits below the display ask it through their hooks.
struct HookRegistration {
	HookRegistration()
	{
		ModifiersSource::Set(&Display::CurrentModifiers);
		ApplicationHooks::SetRunEnded(&Display::Shutdown);
	}
} sHookRegistration;


[[noreturn]] void
NoDisplay(const char* reason)
{
	fprintf(stderr,
		"%s: no display available: %s. Set DISPLAY to an X server"
		" (or run under Xvfb).\n",
		program_invocation_short_name, reason);
	// _exit() leaves stdio buffers unwritten, so the message is flushed here.
	fflush(stderr);
	// Other threads may be running; nothing of theirs is to be finished.
	_exit(1);
}

}


Display*
Display::Get()
{
	// Held while the display starts, so that two first callers cannot start two. The headless
	// choice is looked at just here: ChooseHeadless() does not replace a display that runs.
	std::lock_guard<std::mutex> lock(sDisplayLock);
	if (sDisplay != NULL)
		return sDisplay;
	if (sHeadless.load()) {
		// A BRect includes its edges, so 1024 by 768 becomes 0 to 1023 by 0 to 767.
		sDisplay = new HeadlessDisplay(
			BRect(0, 0, sHeadlessWidth - 1, sHeadlessHeight - 1));
		return sDisplay;
	}
	std::string reason;
	sDisplay = SDLDisplay::Start(&reason);
	if (sDisplay == NULL)
		NoDisplay(reason.c_str());
	return sDisplay;
}


Display*
Display::Running()
{
	std::lock_guard<std::mutex> lock(sDisplayLock);
	return sDisplay;
}


void
Display::Shutdown()
{
	// Other threads may still hold the display they got from Running():
	// a stopped one is kept, never deleted, so their calls land on an object
	// that only has no windows left. The headless display has nothing to
	// give back and stays for the next application.
	Display* display;
	{
		std::lock_guard<std::mutex> lock(sDisplayLock);
		display = sDisplay;
		if (display == NULL || display->IsHeadless())
			return;
		// From here Get() starts a new display. Stop() runs after the lock is released, so callers
		// of Get() and Running() do not wait for it.
		sDisplay = NULL;
		sStopped->push_back(display);
	}
	display->Stop();
}


void
Display::ChooseHeadless()
{
	sHeadless.store(true);
}


bool
Display::HeadlessChosen()
{
	return sHeadless.load();
}


void
Display::SetHeadlessScreenSize(float width, float height)
{
	// The size is kept for a headless display made later, and given at once to one that runs.
	std::lock_guard<std::mutex> lock(sDisplayLock);
	sHeadlessWidth = width;
	sHeadlessHeight = height;
	if (sDisplay != NULL && sDisplay->IsHeadless()) {
		static_cast<HeadlessDisplay*>(sDisplay)->SetScreenFrame(
			BRect(0, 0, width - 1, height - 1));
	}
}


void
Display::SetHeadlessScale(float scale)
{
	HeadlessDisplay::SetScale(scale);
}


uint32
Display::CurrentModifiers()
{
	return sModifiers.load(std::memory_order_relaxed);
}


Display::Display() :
	fActive(NULL),
	fShowCount(0)
{
}


Display::~Display()
{
}


// The caller must hold fLock. The pointer leads into fWindows and is good until the window is
// removed; an unknown window gives NULL.
Display::Record*
Display::Find(BWindow* window)
{
	auto found = fWindows.find(window);
	return found != fWindows.end() ? &found->second : NULL;
}


// The client is kept as a plain pointer and called later, so it has to live until RemoveWindow().
void
Display::AddWindow(BWindow* window, DisplayClient* client,
	const std::shared_ptr<WindowFrame>& pixels, BRect frame, const char* title,
	window_type type, uint32 flags)
{
	std::lock_guard<std::mutex> lock(fLock);
	Record record;
	record.window = window;
	record.client = client;
	record.messenger = client->Target();
	record.pixels = pixels;
	record.frame = frame;
	record.title = title != NULL ? title : "";
	record.type = type;
	record.flags = flags;
	record.hints = WindowHints::For(type, flags);
	record.transientFor = NULL;
	record.shown = false;
	record.showOrder = 0;
	record.refreshWanted = false;
	record.updatePosted = false;
	record.buttons = 0;
	// The backend gets the record in the map, not the local one, which ends with this call.
	Record& added = fWindows.emplace(window, record).first->second;
	BackendAdd(added);
}


void
Display::RemoveWindow(BWindow* window)
{
	std::lock_guard<std::mutex> lock(fLock);
	Record* record = Find(window);
	if (record == NULL)
		return;
	bool wasActive = fActive == window;
	// Cleared first, so that SetActive() below does not look for a window that has left.
	if (wasActive)
		fActive = NULL;
	BackendRemove(*record);
	fWindows.erase(window);
	// Other windows must not go on naming a parent that is gone.
	for (auto& entry : fWindows) {
		if (entry.second.transientFor == window)
			entry.second.transientFor = NULL;
	}
	if (wasActive && IsHeadless())
		SetActive(TopShown());
}


void
Display::ShowWindow(BWindow* window, bool show)
{
	std::lock_guard<std::mutex> lock(fLock);
	Record* record = Find(window);
	if (record == NULL || record->shown == show)
		return;
	record->shown = show;
	if (show) {
		// Dialogs and utility windows get their parent at the moment they are shown, so it is
		// chosen anew at the next show.
		Record* parent = record->hints.kind == WindowHints::kDialog
				|| record->hints.kind == WindowHints::kUtility
			? ParentFor(*record)
			: NULL;
		record->transientFor = parent != NULL ? parent->window : NULL;
		// Windows shown later get a higher number, which is how the top one is found.
		record->showOrder = ++fShowCount;
	}
	BackendShow(*record);
	// A refresh asked for while the window was hidden was just noted; now it can be posted.
	if (show && record->refreshWanted && !record->updatePosted)
		WakeForRefresh();
	// Headless, the display stands in for the window manager's focus.
	if (!IsHeadless())
		return;
	if (show && record->type != B_MENU_WINDOW
		&& (record->flags & B_AVOID_FOCUS) == 0)
		SetActive(record);
	else if (!show && fActive == window) {
		// The window is already marked hidden, so TopShown() passes over it. With fActive cleared,
		// SetActive() does not send a second deactivation.
		fActive = NULL;
		BMessage inactive(B_WINDOW_ACTIVATED);
		inactive.AddBool("active", false);
		record->messenger.SendMessage(&inactive);
		SetActive(TopShown());
	}
}


void
Display::SetWindowSizeLimits(BWindow* window, float minWidth, float minHeight,
	float maxWidth, float maxHeight)
{
	std::lock_guard<std::mutex> lock(fLock);
	Record* record = Find(window);
	if (record == NULL)
		return;
	record->hints.minWidth = std::max(0.0f, minWidth);
	record->hints.minHeight = std::max(0.0f, minHeight);
	record->hints.maxWidth = std::max(0.0f, maxWidth);
	record->hints.maxHeight = std::max(0.0f, maxHeight);
	BackendHints(*record);
}


bool
Display::WindowManagerHints(BWindow* window, WindowHints* hints,
	BWindow** transientFor)
{
	std::lock_guard<std::mutex> lock(fLock);
	Record* record = Find(window);
	if (record == NULL)
		return false;
	*hints = record->hints;
	*transientFor = record->transientFor;
	return true;
}


void
Display::SetWindowTitle(BWindow* window, const char* title)
{
	std::lock_guard<std::mutex> lock(fLock);
	Record* record = Find(window);
	if (record == NULL)
		return;
	record->title = title != NULL ? title : "";
	BackendTitle(*record);
}


void
Display::SetWindowFrame(BWindow* window, BRect frame)
{
	std::lock_guard<std::mutex> lock(fLock);
	Record* record = Find(window);
	if (record == NULL)
		return;
	record->frame = frame;
	BackendFrame(*record);
}


void
Display::ActivateWindow(BWindow* window)
{
	std::lock_guard<std::mutex> lock(fLock);
	Record* record = Find(window);
	if (record == NULL || !record->shown)
		return;
	if (IsHeadless())
		SetActive(record);
	else
		BackendRaise(*record);
}


bool
Display::HasWindow(BWindow* window)
{
	std::lock_guard<std::mutex> lock(fLock);
	return Find(window) != NULL;
}


// Needs fLock held. The old window is told of its loss before the new one is told of its gain.
// NULL leaves no window active, and the one already active gets no message.
void
Display::SetActive(Record* record)
{
	BWindow* window = record != NULL ? record->window : NULL;
	if (fActive == window)
		return;
	if (Record* old = fActive != NULL ? Find(fActive) : NULL) {
		BMessage inactive(B_WINDOW_ACTIVATED);
		inactive.AddBool("active", false);
		old->messenger.SendMessage(&inactive);
	}
	fActive = window;
	if (record != NULL) {
		BMessage active(B_WINDOW_ACTIVATED);
		active.AddBool("active", true);
		record->messenger.SendMessage(&active);
	}
}


Display::Record*
Display::TopShown()
{
	Record* top = NULL;
	for (auto& entry : fWindows) {
		Record& record = entry.second;
		if (record.shown && record.type != B_MENU_WINDOW
			&& (top == NULL || record.showOrder > top->showOrder))
			top = &record;
	}
	return top;
}


// Prefers the active window, else takes the one shown last: with none active and windows of order
// 1 and 3, the parent is 3. Menus and the window itself are passed over.
Display::Record*
Display::ParentFor(const Record& record)
{
	Record* active = fActive != NULL ? Find(fActive) : NULL;
	if (active != NULL && active != &record && active->shown
		&& active->type != B_MENU_WINDOW)
		return active;
	Record* parent = NULL;
	for (auto& entry : fWindows) {
		Record& other = entry.second;
		if (&other != &record && other.shown && other.type != B_MENU_WINDOW
			&& (parent == NULL || other.showOrder > parent->showOrder))
			parent = &other;
	}
	return parent;
}


Display::Record*
Display::TopModal()
{
	Record* top = NULL;
	for (auto& entry : fWindows) {
		Record& record = entry.second;
		if (record.shown && record.type == B_MODAL_WINDOW
			&& (top == NULL || record.showOrder > top->showOrder))
			top = &record;
	}
	return top;
}


// Just the modal window shown last takes input. With modal windows of order 4 and 7, 7 blocks 4 as
// well as the ordinary windows; menus stay usable.
bool
Display::BlockedByModal(const Record& record)
{
	if (record.type == B_MENU_WINDOW)
		return false;
	Record* modal = TopModal();
	return modal != NULL && modal->window != record.window;
}


// #pragma mark - Refreshes


void
Display::RequestRefresh(BWindow* window)
{
	std::lock_guard<std::mutex> lock(fLock);
	Record* record = Find(window);
	if (record == NULL)
		return;
	// Noted even for a hidden window. Requests made before the update is posted merge into one,
	// and while an update is underway the waking is left to FrameDone().
	record->refreshWanted = true;
	if (record->shown && !record->updatePosted)
		WakeForRefresh();
}


void
Display::PostRefreshes()
{
	std::lock_guard<std::mutex> lock(fLock);
	bool retry = false;
	for (auto& entry : fWindows) {
		Record& record = entry.second;
		if (!record.shown || !record.refreshWanted || record.updatePosted)
			continue;
		// When memory is short the nothrow allocation gives NULL, which PostToWindow() turns into
		// B_NO_MEMORY; the request then stays marked for the next round.
		status_t status = PostToWindow(record,
			new (std::nothrow) BMessage(kMsgWindowUpdate));
		if (status == B_NO_MEMORY) {
			// The window waits for this update: it asks for none until it
			// has drawn.
			retry = true;
			continue;
		}
		// Otherwise posted, or the window is quitting and draws no more.
		record.refreshWanted = false;
		record.updatePosted = status == B_OK;
	}
	if (retry)
		WakeForRefresh();
}


status_t
Display::PostToWindow(Record& record, BMessage* message)
{
	if (message == NULL)
		return B_NO_MEMORY;
	return record.client->PostDisplayMessage(message);
}


void
Display::FrameDone(BWindow* window, const std::vector<BRect>& rects,
	bool forUpdate)
{
	std::lock_guard<std::mutex> lock(fLock);
	Record* record = Find(window);
	if (record == NULL)
		return;
	// A drawing with another cause leaves the posted update pending, as the window has yet to
	// answer it.
	if (forUpdate)
		record->updatePosted = false;
	if (!rects.empty() && record->shown)
		BackendPresent(*record, rects);
	if (record->refreshWanted && record->shown && !record->updatePosted)
		WakeForRefresh();
}


bool
Display::IsIdle(BWindow* window)
{
	std::lock_guard<std::mutex> lock(fLock);
	Record* record = Find(window);
	// A hidden window counts as idle even with a refresh marked, since that is not posted until it
	// is shown.
	if (record == NULL || !record->shown)
		return true;
	return !record->refreshWanted && !record->updatePosted;
}


// #pragma mark - Input


status_t
Display::DeliverInput(BWindow* window, BMessage* message)
{
	if (message == NULL)
		return B_NO_MEMORY;
	// The messenger is copied out under the lock, so that the send itself happens without fLock.
	// The message belongs to this function, which deletes it whether it is sent or refused.
	BMessenger target;
	{
		std::lock_guard<std::mutex> lock(fLock);
		Record* record = Find(window);
		if (record == NULL || !record->shown) {
			delete message;
			return B_BAD_VALUE;
		}
		int32 modifiers;
		// Stored before the modal test, so the modifiers stay current even when the event is
		// refused.
		if (message->FindInt32("modifiers", &modifiers) == B_OK)
			sModifiers.store(uint32(modifiers), std::memory_order_relaxed);
		if (BlockedByModal(*record)) {
			// Keys meant for a blocked window go to the modal one instead. Mouse events are
			// dropped, though a press first raises the modal window. TopModal() cannot be NULL
			// here, as the window is blocked.
			bool key = message->what == B_KEY_DOWN || message->what == B_KEY_UP;
			if (!key) {
				if (message->what == B_MOUSE_DOWN)
					BackendRaise(*TopModal());
				delete message;
				return B_NOT_ALLOWED;
			}
			record = TopModal();
		}
		BPoint where;
		// Remembered for MouseState(), in the record that receives the event. A wheel message
		// leaves the position and the buttons as they were.
		if (message->FindPoint("where", &where) == B_OK
			&& message->what != B_MOUSE_WHEEL_CHANGED) {
			record->mouse = where;
			int32 buttons;
			if (message->FindInt32("buttons", &buttons) == B_OK)
				record->buttons = uint32(buttons);
		}
		// Headless, a press activates the window, except for menus and windows that avoid the
		// focus.
		if (message->what == B_MOUSE_DOWN && IsHeadless()
			&& record->type != B_MENU_WINDOW
			&& (record->flags & B_AVOID_FOCUS) == 0)
			SetActive(record);
		target = record->messenger;
	}
	status_t status = target.SendMessage(message);
	delete message;
	return status;
}


status_t
Display::DeliverClose(BWindow* window)
{
	BMessenger target;
	{
		std::lock_guard<std::mutex> lock(fLock);
		Record* record = Find(window);
		if (record == NULL || !record->shown)
			return B_BAD_VALUE;
		if ((record->flags & B_NOT_CLOSABLE) != 0 || BlockedByModal(*record))
			return B_NOT_ALLOWED;
		target = record->messenger;
	}
	// This asks the window to quit; its record stays until RemoveWindow().
	return target.SendMessage(B_QUIT_REQUESTED);
}


bool
Display::MouseState(BWindow* window, BPoint* where, uint32* buttons)
{
	std::lock_guard<std::mutex> lock(fLock);
	Record* record = Find(window);
	if (record == NULL)
		return false;
	*where = record->mouse;
	*buttons = record->buttons;
	return true;
}


std::vector<Display::ShownWindow>
Display::ShownWindows()
{
	std::vector<ShownWindow> shown;
	{
		std::lock_guard<std::mutex> lock(fLock);
		for (auto& entry : fWindows) {
			const Record& record = entry.second;
			if (record.shown && record.type != B_MENU_WINDOW)
				shown.push_back(
					ShownWindow{record.window, record.title, record.showOrder});
		}
	}
	// The map does not keep the order of showing, so the copies are sorted, earliest shown first,
	// after the lock is released.
	std::sort(shown.begin(), shown.end(),
		[](const ShownWindow& a, const ShownWindow& b) {
			return a.order < b.order;
		});
	return shown;
}


std::vector<BWindow*>
Display::OpenMenuWindows()
{
	std::vector<std::pair<int64, BWindow*>> open;
	{
		std::lock_guard<std::mutex> lock(fLock);
		for (auto& entry : fWindows) {
			const Record& record = entry.second;
			if (record.shown && record.type == B_MENU_WINDOW
				&& record.client->IsRunning())
				open.push_back({record.showOrder, record.window});
		}
	}
	// Pairs compare by their first part, the show order, so the menu opened last comes last.
	std::sort(open.begin(), open.end());
	std::vector<BWindow*> menus;
	for (const auto& entry : open)
		menus.push_back(entry.second);
	return menus;
}


// Grows by one for each change from hidden to shown; hiding a window leaves it alone.
int64
Display::ShowCount()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fShowCount;
}


void
Display::SetClipboardText(const std::string& text)
{
	std::lock_guard<std::mutex> lock(fLock);
	fClipboard = text;
	BackendClipboard();
}


std::string
Display::ClipboardText()
{
	std::lock_guard<std::mutex> lock(fLock);
	return fClipboard;
}


status_t
Display::WriteFramePNG(BWindow* window, const char* path)
{
	if (path == NULL)
		return B_BAD_VALUE;
	std::shared_ptr<WindowFrame> pixels;
	{
		std::lock_guard<std::mutex> lock(fLock);
		Record* record = Find(window);
		if (record == NULL)
			return B_BAD_VALUE;
		// The shared pointer keeps the pixels alive if the window is removed meanwhile. fLock is
		// released before the frame's own lock is taken, so writing the file does not hold up
		// other calls on the display.
		pixels = record->pixels;
	}
	std::lock_guard<std::mutex> frame(pixels->lock);
	cairo_status_t status = cairo_surface_write_to_png(pixels->pixels, path);
	return status == CAIRO_STATUS_SUCCESS ? B_OK : B_ERROR;
}
