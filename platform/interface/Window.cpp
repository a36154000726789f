/*
 * Keeps a window's state, routes messages to its views and tells the display about changes.
 * Messages enter through DispatchMessage(), which takes input, updates and frame changes addressed
 * to the window itself and leaves the rest to BLooper. Invalidating content marks the surface and
 * calls RequestRefresh(); the drawing happens later, when the update message reaches Update().
 * Frame changes from the program and from the display meet in ApplyFrame(), which resizes the
 * surface, lets the children follow and calls the hooks. Focus, pointer and button state sits in
 * one Data object, and ViewDetached() clears its references to a view that leaves.
 */
#include <Window.h>

#include "ReportChannel.h"

#include <Application.h>
#include <Button.h>
#include <MenuBar.h>
#include <Message.h>
#include <Messenger.h>
#include <Screen.h>
#include <View.h>

#include <Display.h>
#include <WindowSurface.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace {

// Serves as the default maximum and as the threshold from which SetSizeLimits() passes the display
// 0 instead of a pixel count.
const float kNoSizeLimit = 32768;

// One entry of the window's shortcut list. Key and modifiers are stored already normalised, so
// lookups can compare them directly. The message is owned and deleted with the entry; the target
// is only referenced, and NULL means the window.
struct Shortcut {
	uint32 key;
	uint32 modifiers;
	BMessage* message;
	BHandler* target;
};

// Modifiers a shortcut distinguishes besides the command key itself.
const uint32 kShortcutModifiers = B_SHIFT_KEY | B_OPTION_KEY;


// Folds ASCII capitals, so 'S' (0x53) and 's' (0x73) name the same shortcut. Larger values pass
// unchanged, because tolower() is defined only for unsigned char values and EOF.
uint32
ShortcutKey(uint32 key)
{
	return key < 0x80 ? uint32(tolower(int(key))) : key;
}

}


// Also what the display knows of the window: it sits below this kit.
struct BWindow::Data final : DisplayClient {
	explicit Data(BWindow* window) :
		window(window)
	{
	}

	status_t PostDisplayMessage(BMessage* message) override
	{
		return window->PostDisplayMessage(message);
	}

	bool IsRunning() const override
	{
		// The thread id is negative until Show() has called Run().
		return window->Thread() >= 0;
	}

	BMessenger Target() const override
	{
		return BMessenger(window);
	}

	BWindow* const window;
	BRect frame;
	std::string title;
	window_type type;
	uint32 flags;
	uint32 workspaces;
	// Later entries win where children overlap: FindView(BPoint) searches from the end.
	std::vector<BView*> children;
	WindowSurface* surface;
	BView* focus;
	// While set, this view gets moves and releases wherever the pointer is. The next press clears
	// it, as does the release of the last button.
	BView* mouseView;
	// The view found under the pointer at the last move without a mouseView; comparing against it
	// yields the entered and exited transits.
	BView* lastMouseView;
	BButton* defaultButton;
	BMenuBar* keyMenuBar;
	std::vector<Shortcut> shortcuts;
	BPoint mouse;
	uint32 buttons;
	// The window is hidden while this is above 0. It starts at 1, so one Show() brings it into
	// sight, and two calls to Hide() need two calls to Show().
	int32 showLevel;
	bool active;
	bool refreshRequested;
	float minWidth;
	float maxWidth;
	float minHeight;
	float maxHeight;
};


BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace) :
	BLooper(title != NULL ? title : "window"),
	fData(new Data(this))
{
	// Set before the surface is created, since Bounds() computes its result from this field.
	fData->frame = frame;
	fData->title = title != NULL ? title : "";
	fData->type = type;
	fData->flags = flags;
	fData->workspaces = workspace == B_CURRENT_WORKSPACE ? 1 : workspace;
	fData->surface = new WindowSurface(this, Bounds(), Display::Get()->Scale());
	fData->focus = NULL;
	fData->mouseView = NULL;
	fData->lastMouseView = NULL;
	fData->defaultButton = NULL;
	fData->keyMenuBar = NULL;
	fData->buttons = 0;
	fData->showLevel = 1;
	fData->active = false;
	fData->refreshRequested = false;
	fData->minWidth = 0;
	fData->maxWidth = kNoSizeLimit;
	fData->minHeight = 0;
	fData->maxHeight = kNoSizeLimit;

	// Done once the fields are filled in, because the display is handed fData as its client and
	// can call back through it.
	Display::Get()->AddWindow(this, fData, fData->surface->SharedFrame(), frame,
		fData->title.c_str(), type, flags);
	BApplication::AddWindow(this, this);
}


BWindow::~BWindow()
{
	// The display lets go of the window first, while the Data object it was given as client still
	// exists.
	if (Display* display = Display::Running())
		display->RemoveWindow(this);
	BApplication::RemoveWindow(this);

	// RemoveChild() shrinks the list, so the loop ends, and each view is detached before it is
	// deleted.
	while (!fData->children.empty()) {
		BView* view = fData->children.back();
		RemoveChild(view);
		delete view;
	}
	for (Shortcut& shortcut : fData->shortcuts)
		delete shortcut.message;
	// Outlives the children, because removing them invalidates their frames.
	delete fData->surface;
	delete fData;
}


void
BWindow::Show()
{
	// Locked even before the thread runs: once shown, the window is in
	// sight of other threads (the application quitting closes it), and the
	// thread must be running before any of them may take the lock.
	if (!Lock())
		return;
	fData->showLevel--;
	// Only the step from 1 to 0 shows the window. A further Show() takes the level to -1, after
	// which one Hide() merely returns it to 0 and the window stays in sight.
	bool shown = fData->showLevel == 0;
	if (shown) {
		fData->surface->InvalidateAll();
		// A request left over from before would make RequestRefresh() return early, and the newly
		// shown window would not ask for its first frame.
		fData->refreshRequested = false;
		RequestRefresh();
		if (Display* display = Display::Running())
			display->ShowWindow(this, true);
	}
	// Runs even if the window stays hidden: after an early Hide() the first Show() goes from 2 to
	// 1, yet still starts the thread.
	if (Thread() < 0)
		Run();
	if (shown)
		ReportChannel::WindowShown(this, fData->surface, true);
	Unlock();
}


void
BWindow::Hide()
{
	if (!Lock())
		return;
	fData->showLevel++;
	// Only the step from 0 to 1 takes the window off the display; deeper levels are just counted.
	if (fData->showLevel == 1) {
		if (Display* display = Display::Running())
			display->ShowWindow(this, false);
		ReportChannel::WindowShown(this, fData->surface, false);
	}
	Unlock();
}


bool
BWindow::IsHidden() const
{
	return fData->showLevel > 0;
}


void
BWindow::Quit()
{
	if (Display* display = Display::Running())
		display->ShowWindow(this, false);
	ReportChannel::WindowShown(this, fData->surface, false);
	if ((fData->flags & B_QUIT_ON_WINDOW_CLOSE) != 0 && be_app != NULL)
		be_app->PostMessage(B_QUIT_REQUESTED);
	// Must come last: it deletes the window, and the steps above still use fData.
	BLooper::Quit();
}


bool
BWindow::QuitRequested()
{
	return true;
}


void
BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	// Lives until the function is left, so it spans the handling whichever return is taken.
	ReportChannel::Dispatch report(this, fData->surface);
	// Messages for other handlers skip this switch, even when their code matches one of the cases.
	if (handler == this) {
		switch (message->what) {
			case kMsgWindowUpdate:
				Update();
				return;
			case kMsgWindowFrameChanged:
			{
				BRect frame;
				// A message without a frame is dropped. Passing true keeps ApplyFrame() from
				// sending the display its own frame back.
				if (message->FindRect("frame", &frame) == B_OK)
					ApplyFrame(frame, true);
				return;
			}
			case B_MOUSE_DOWN:
			case B_MOUSE_UP:
			case B_MOUSE_MOVED:
			case B_MOUSE_WHEEL_CHANGED:
				HandleMouse(message);
				return;
			case B_KEY_DOWN:
				HandleKeyDown(message);
				return;
			case B_KEY_UP:
			{
				const char* bytes = NULL;
				message->FindString("bytes", &bytes);
				if (fData->focus != NULL && bytes != NULL)
					fData->focus->KeyUp(bytes, int32(strlen(bytes)));
				return;
			}
			case B_WINDOW_ACTIVATED:
				HandleActivation(message->GetBool("active", true));
				return;
		}
	}
	BLooper::DispatchMessage(message, handler);
}


void
BWindow::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}


void
BWindow::FrameMoved(BPoint)
{
}
void
BWindow::FrameResized(float, float)
{
}
void
BWindow::WindowActivated(bool)
{
}
void
BWindow::MenusBeginning()
{
}
void
BWindow::MenusEnded()
{
}


// #pragma mark - Views


void
BWindow::AddChild(BView* child, BView* before)
{
	// A view belongs to one parent or window at a time; it must be removed there before it can be
	// added here.
	if (child == NULL || child->fParent != NULL || child->fWindow != NULL)
		return;
	// With NULL, or a view that is not a child of this window, the search yields end() and the new
	// child is appended.
	auto position = std::find(fData->children.begin(), fData->children.end(),
		before);
	fData->children.insert(position, child);
	child->AttachTo(this);
	child->InvalidateFrame();
}


// Hands the view back to the caller, who owns it from then on; it is not deleted here.
bool
BWindow::RemoveChild(BView* child)
{
	auto found = std::find(fData->children.begin(), fData->children.end(),
		child);
	if (child == NULL || found == fData->children.end())
		return false;
	// Marked while the child is still attached, so that the area it covered gets redrawn.
	child->InvalidateFrame();
	child->DetachFrom();
	// Searched afresh, because the earlier iterator would be invalid if detaching had changed the
	// list.
	fData->children.erase(
		std::find(fData->children.begin(), fData->children.end(), child));
	return true;
}


int32
BWindow::CountChildren() const
{
	return int32(fData->children.size());
}


BView*
BWindow::ChildAt(int32 index) const
{
	if (index < 0 || index >= int32(fData->children.size()))
		return NULL;
	return fData->children[index];
}


BView*
BWindow::FindView(const char* name) const
{
	for (BView* child : fData->children) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return NULL;
}


BView*
BWindow::FindView(BPoint point) const
{
	for (auto child = fData->children.rbegin(); child != fData->children.rend();
		 child++) {
		if (BView* found = (*child)->ViewAt(point))
			return found;
	}
	return NULL;
}


BView*
BWindow::CurrentFocus() const
{
	return fData->focus;
}


void
BWindow::SetFocusView(BView* view, bool focus)
{
	if (!focus) {
		// Giving up the focus counts only for the view that has it, so a late call from a former
		// holder leaves the current one alone.
		if (fData->focus == view)
			fData->focus = NULL;
		return;
	}
	if (fData->focus == view)
		return;
	BView* old = fData->focus;
	// Stored before the old view is told. If its MakeFocus(false) calls back here, the old view no
	// longer matches and the new focus survives.
	fData->focus = view;
	if (old != NULL)
		old->MakeFocus(false);
}


// Clears the references kept to a view that leaves the window, so that later input does not reach
// a dangling pointer.
void
BWindow::ViewDetached(BView* view)
{
	if (fData->focus == view)
		fData->focus = NULL;
	if (fData->mouseView == view)
		fData->mouseView = NULL;
	if (fData->lastMouseView == view)
		fData->lastMouseView = NULL;
	if (static_cast<BView*>(fData->defaultButton) == view)
		fData->defaultButton = NULL;
	if (static_cast<BView*>(fData->keyMenuBar) == view)
		fData->keyMenuBar = NULL;
}


void
BWindow::SetMouseView(BView* view)
{
	fData->mouseView = view;
}


void
BWindow::LastMouse(BPoint* where, uint32* buttons) const
{
	// The display's latest, so a view that polls while handling a message
	// still sees the buttons go up.
	Display* display = Display::Running();
	// Without a running display, or when it has no state for this window, the values of the last
	// mouse message are used.
	if (display == NULL
		|| !display->MouseState(const_cast<BWindow*>(this), where, buttons)) {
		*where = fData->mouse;
		*buttons = fData->buttons;
	}
}


// #pragma mark - Geometry


BRect
BWindow::Frame() const
{
	return fData->frame;
}


BRect
BWindow::Bounds() const
{
	return BRect(0, 0, fData->frame.Width(), fData->frame.Height());
}


void
BWindow::ApplyFrame(BRect frame, bool fromDisplay)
{
	BRect old = fData->frame;
	// An unchanged frame ends here, so a frame echoed by the display causes no second layout and
	// no hook calls.
	if (frame == old)
		return;
	fData->frame = frame;
	float dx = frame.Width() - old.Width();
	float dy = frame.Height() - old.Height();
	if (!fromDisplay) {
		if (Display* display = Display::Running())
			display->SetWindowFrame(this, frame);
	}
	// A pure move skips this block: nothing is laid out or redrawn. If both size and position
	// changed, FrameResized() is called before FrameMoved().
	if (dx != 0 || dy != 0) {
		fData->surface->Resize(Bounds());
		fData->surface->GeometryChanged();
		// Goes by index and rereads the size each round, since an iterator would break if a
		// child's reaction changed the list.
		for (size_t i = 0; i < fData->children.size(); i++)
			fData->children[i]->ParentResized(dx, dy);
		fData->surface->InvalidateAll();
		RequestRefresh();
		FrameResized(frame.Width(), frame.Height());
	}
	if (frame.LeftTop() != old.LeftTop())
		FrameMoved(frame.LeftTop());
}


void
BWindow::MoveTo(BPoint where)
{
	ApplyFrame(fData->frame.OffsetToCopy(where.x, where.y), false);
}


void
BWindow::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}


void
BWindow::MoveBy(float dx, float dy)
{
	MoveTo(fData->frame.left + dx, fData->frame.top + dy);
}


void
BWindow::ResizeTo(float width, float height)
{
	// std::clamp() requires the minimum not to exceed the maximum, which SetSizeLimits() ensures.
	width = std::clamp(width, fData->minWidth, fData->maxWidth);
	height = std::clamp(height, fData->minHeight, fData->maxHeight);
	BRect frame = fData->frame;
	// The left top corner stays put. Edges are inclusive: left 100 and width 199 give right 299,
	// which covers 200 pixels.
	frame.right = frame.left + std::max(0.0f, width);
	frame.bottom = frame.top + std::max(0.0f, height);
	ApplyFrame(frame, false);
}


void
BWindow::SetSizeLimits(float minWidth, float maxWidth, float minHeight,
	float maxHeight)
{
	fData->minWidth = std::max(0.0f, minWidth);
	// The minimum wins over a smaller maximum: limits of 300 and 200 become 300 and 300.
	fData->maxWidth = std::max(fData->minWidth, maxWidth);
	fData->minHeight = std::max(0.0f, minHeight);
	fData->maxHeight = std::max(fData->minHeight, maxHeight);
	// The window manager counts pixels, a frame's edges are inclusive.
	auto pixels = [](float limit) {
		// A maximum of 199 is passed on as 200 pixels, one of 32768 or more as 0.
		return limit >= kNoSizeLimit ? 0.0f : limit + 1;
	};
	if (Display* display = Display::Running()) {
		display->SetWindowSizeLimits(this, fData->minWidth + 1,
			fData->minHeight + 1, pixels(fData->maxWidth),
			pixels(fData->maxHeight));
	}
	BRect frame = fData->frame;
	// Brings a frame that is now out of range back within the limits; ResizeTo() does the
	// clamping.
	if (frame.Width() < fData->minWidth || frame.Width() > fData->maxWidth
		|| frame.Height() < fData->minHeight
		|| frame.Height() > fData->maxHeight)
		ResizeTo(frame.Width(), frame.Height());
}


void
BWindow::GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
	float* maxHeight) const
{
	if (minWidth != NULL)
		*minWidth = fData->minWidth;
	if (maxWidth != NULL)
		*maxWidth = fData->maxWidth;
	if (minHeight != NULL)
		*minHeight = fData->minHeight;
	if (maxHeight != NULL)
		*maxHeight = fData->maxHeight;
}


void
BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fData->frame.Width() + dx, fData->frame.Height() + dy);
}


void
BWindow::CenterOnScreen()
{
	BRect screen = BScreen(this).Frame();
	// With a screen from 0 to 1919 and a window of width 399, left becomes (1919 - 399) / 2 = 760.
	// A window larger than the screen overhangs equally on both sides.
	MoveTo(screen.left + (screen.Width() - fData->frame.Width()) / 2,
		screen.top + (screen.Height() - fData->frame.Height()) / 2);
}


void
BWindow::SetTitle(const char* title)
{
	fData->title = title != NULL ? title : "";
	SetName(fData->title.c_str());
	if (Display* display = Display::Running())
		display->SetWindowTitle(this, fData->title.c_str());
}


const char*
BWindow::Title() const
{
	return fData->title.c_str();
}


window_type
BWindow::Type() const
{
	return fData->type;
}


uint32
BWindow::Flags() const
{
	return fData->flags;
}


uint32
BWindow::Workspaces() const
{
	return fData->workspaces;
}


void
BWindow::Activate(bool active)
{
	// Only activation can be requested. The active state itself changes later, when
	// B_WINDOW_ACTIVATED arrives at HandleActivation().
	if (!active)
		return;
	if (Display* display = Display::Running())
		display->ActivateWindow(this);
}


bool
BWindow::IsActive() const
{
	return fData->active;
}


bool
BWindow::IsModal() const
{
	return fData->type == B_MODAL_WINDOW;
}


void
BWindow::SetDefaultButton(BButton* button)
{
	if (button == fData->defaultButton)
		return;
	BButton* old = fData->defaultButton;
	// Stored before either button is told, so a call back from MakeDefault() with the same button
	// stops at the check above.
	fData->defaultButton = button;
	// The buttons redraw themselves marked or not.
	if (old != NULL)
		old->MakeDefault(false);
	if (button != NULL)
		button->MakeDefault(true);
}


BButton*
BWindow::DefaultButton() const
{
	return fData->defaultButton;
}


void
BWindow::AddShortcut(uint32 key, uint32 modifiers, BMessage* message,
	BHandler* target)
{
	if (message == NULL)
		return;
	// Replaces an existing shortcut for the same combination and deletes its message, so at most
	// one entry can match.
	RemoveShortcut(key, modifiers);
	fData->shortcuts.push_back(Shortcut{ShortcutKey(key),
		modifiers & kShortcutModifiers, message, target});
}


void
BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
	// Normalised just as AddShortcut() stores it; otherwise a capital letter would never be found.
	key = ShortcutKey(key);
	modifiers &= kShortcutModifiers;
	for (auto shortcut = fData->shortcuts.begin();
		 shortcut != fData->shortcuts.end(); shortcut++) {
		if (shortcut->key == key && shortcut->modifiers == modifiers) {
			delete shortcut->message;
			fData->shortcuts.erase(shortcut);
			// Erasing invalidates the iterator, so the loop must not go on; no second entry can
			// match anyway.
			return;
		}
	}
}


BMenuBar*
BWindow::KeyMenuBar() const
{
	return fData->keyMenuBar;
}


void
BWindow::SetKeyMenuBar(BMenuBar* bar)
{
	fData->keyMenuBar = bar;
}


void
BWindow::ConvertToScreen(BPoint* point) const
{
	*point = ConvertToScreen(*point);
}


BPoint
BWindow::ConvertToScreen(BPoint point) const
{
	// With the frame's corner at (100, 50), the window point (10, 5) becomes (110, 55).
	return point + fData->frame.LeftTop();
}


void
BWindow::ConvertFromScreen(BPoint* point) const
{
	*point = ConvertFromScreen(*point);
}


BPoint
BWindow::ConvertFromScreen(BPoint point) const
{
	return point - fData->frame.LeftTop();
}


BRect
BWindow::ConvertToScreen(BRect rect) const
{
	return rect.OffsetByCopy(fData->frame.left, fData->frame.top);
}


BRect
BWindow::ConvertFromScreen(BRect rect) const
{
	return rect.OffsetByCopy(-fData->frame.left, -fData->frame.top);
}


// #pragma mark - Drawing


WindowSurface*
BWindow::Surface() const
{
	return fData->surface;
}


status_t
BWindow::PostDisplayMessage(BMessage* message)
{
	return PostUrgentMessage(message);
}


void
BWindow::InvalidateWindowRect(BRect rect)
{
	fData->surface->Invalidate(rect);
	RequestRefresh();
}


void
BWindow::RequestRefresh()
{
	// Merges requests: however many areas are invalidated, the display is asked once until
	// Update() or Show() clears the flag.
	if (fData->refreshRequested)
		return;
	fData->refreshRequested = true;
	if (Display* display = Display::Running())
		display->RequestRefresh(this);
}


void
BWindow::Update()
{
	// Marks made while drawing ask for the next refresh.
	fData->refreshRequested = false;
	// Filled by the surface and passed on to the display. The final true marks a regular refresh,
	// in contrast to UpdateIfNeeded().
	std::vector<BRect> rects;
	fData->surface->Update(&rects);
	if (Display* display = Display::Running())
		display->FrameDone(this, rects, true);
}


void
BWindow::UpdateIfNeeded()
{
	// Without the lock this returns silently and draws nothing. refreshRequested is left as it is,
	// so a refresh already asked for still arrives.
	if (!IsLocked() || !fData->surface->NeedsUpdate())
		return;
	std::vector<BRect> rects;
	fData->surface->Update(&rects);
	if (Display* display = Display::Running())
		display->FrameDone(this, rects, false);
}


int64
BWindow::CountRedraws() const
{
	return fData->surface->CountRedraws();
}


// #pragma mark - Input


void
BWindow::HandleMouse(BMessage* message)
{
	BPoint where;
	if (message->FindPoint("where", &where) != B_OK)
		where = fData->mouse;
	// A message without button state keeps the last known one.
	int32 buttons = message->GetInt32("buttons", int32(fData->buttons));
	fData->mouse = where;
	if (message->what != B_MOUSE_WHEEL_CHANGED)
		fData->buttons = uint32(buttons);

	switch (message->what) {
		case B_MOUSE_DOWN:
		{
			// Cleared before the view is called, so that it can claim the following moves through
			// SetMouseView() from within MouseDown().
			fData->mouseView = NULL;
			BView* view = FindView(where);
			if (view != NULL)
				view->MouseDown(view->ConvertFromWindow(where));
			break;
		}
		case B_MOUSE_UP:
		{
			BView* view = fData->mouseView != NULL ? fData->mouseView
												   : FindView(where);
			// Kept while another button is still down. The view was picked above, so it still gets
			// this last release.
			if (buttons == 0)
				fData->mouseView = NULL;
			if (view != NULL)
				view->MouseUp(view->ConvertFromWindow(where));
			break;
		}
		case B_MOUSE_MOVED:
		{
			// lastMouseView is not touched here, so entered and exited transits are held back
			// until the first move after the release.
			if (BView* view = fData->mouseView) {
				BPoint local = view->ConvertFromWindow(where);
				view->MouseMoved(local,
					view->Bounds().Contains(local) ? B_INSIDE_VIEW
												   : B_OUTSIDE_VIEW,
					NULL);
				break;
			}
			BView* view = FindView(where);
			BView* last = fData->lastMouseView;
			// Stored before the views are called, so ViewDetached() can clear it if one of them
			// removes this view.
			fData->lastMouseView = view;
			if (view != last && last != NULL)
				last->MouseMoved(last->ConvertFromWindow(where), B_EXITED_VIEW,
					NULL);
			if (view != NULL)
				view->MouseMoved(view->ConvertFromWindow(where),
					view != last ? B_ENTERED_VIEW : B_INSIDE_VIEW, NULL);
			break;
		}
		case B_MOUSE_WHEEL_CHANGED:
		{
			BView* view = FindView(where);
			// Over empty space the wheel goes to the focus view.
			if (view == NULL)
				view = fData->focus;
			if (view != NULL)
				view->MessageReceived(message);
			break;
		}
	}
}


void
BWindow::HandleKeyDown(BMessage* message)
{
	const char* bytes = NULL;
	if (message->FindString("bytes", &bytes) != B_OK || bytes == NULL)
		return;
	int8 byte = 0;
	message->FindInt8("byte", &byte);
	uint32 modifiers = uint32(message->GetInt32("modifiers", 0));
	// Without a raw character the byte stands in, widened through uint8 so that it cannot turn
	// negative.
	int32 rawChar = message->GetInt32("raw_char", uint8(byte));

	// Comes before the shortcuts, so one on Tab without the option key would never run. Shift
	// reverses the direction, and command moves among B_NAVIGABLE_JUMP views instead.
	if (byte == B_TAB && (modifiers & B_OPTION_KEY) == 0) {
		Navigate((modifiers & B_SHIFT_KEY) != 0,
			(modifiers & B_COMMAND_KEY) != 0 ? B_NAVIGABLE_JUMP : B_NAVIGABLE);
		return;
	}
	if ((modifiers & B_COMMAND_KEY) != 0
		&& RunShortcut(uint32(rawChar), modifiers))
		return;
	// After the shortcuts, so none is ever taken over by a menu title.
	if (fData->keyMenuBar != NULL) {
		int32 menu = fData->keyMenuBar->MenuForKey(message);
		if (menu >= 0) {
			fData->keyMenuBar->OpenMenu(menu, true);
			return;
		}
	}
	// The default button takes Enter ahead of the focus view, which sees the key only if there is
	// no default button or command is held.
	if ((byte == B_ENTER || byte == '\r') && (modifiers & B_COMMAND_KEY) == 0
		&& fData->defaultButton != NULL) {
		fData->defaultButton->Invoke();
		return;
	}
	if (fData->focus != NULL)
		fData->focus->KeyDown(bytes, int32(strlen(bytes)));
}


bool
BWindow::RunShortcut(uint32 key, uint32 modifiers)
{
	uint32 wanted = ShortcutKey(key);
	for (const Shortcut& shortcut : fData->shortcuts) {
		// Modifiers outside the mask, such as the command key, are ignored in the comparison.
		if (shortcut.key != wanted
			|| shortcut.modifiers != (modifiers & kShortcutModifiers))
			continue;
		// The stored message must survive for the next key press, so a copy is sent.
		BMessage copy(*shortcut.message);
		if (shortcut.target == NULL)
			PostMessage(new BMessage(copy));
		else
			BMessenger(shortcut.target).SendMessage(&copy);
		return true;
	}
	// The window's own shortcuts come first; the menu bar gets the key and modifiers unaltered.
	return fData->keyMenuBar != NULL
		&& fData->keyMenuBar->RunShortcut(key, modifiers);
}


void
BWindow::Navigate(bool backwards, uint32 flag)
{
	std::vector<BView*> views;
	for (BView* child : fData->children)
		child->CollectNavigable(&views, flag);
	if (views.empty())
		return;
	// Without a focus, or with one outside this group, the walk starts at the first view, or at
	// the last when going backwards.
	auto current = std::find(views.begin(), views.end(), fData->focus);
	BView* next;
	if (current == views.end())
		next = backwards ? views.back() : views.front();
	else {
		size_t index = size_t(current - views.begin());
		size_t count = views.size();
		// Wraps at both ends. With three views, going back from index 0 gives (0 + 3 - 1) % 3 = 2;
		// adding count first keeps the unsigned index from underflowing.
		next = views[backwards ? (index + count - 1) % count
							   : (index + 1) % count];
	}
	next->MakeFocus(true);
}


void
BWindow::HandleActivation(bool active)
{
	// Repeated messages with the same state are dropped, so the hooks run only on a change.
	if (fData->active == active)
		return;
	fData->active = active;
	WindowActivated(active);
	// The views are collected before any is told, so the walk over the children is finished when
	// their hooks run. The window's own hook has already run by then.
	std::vector<BView*> views;
	for (BView* child : fData->children)
		child->CollectNavigable(&views, 0);
	for (BView* view : views)
		view->WindowActivated(active);
}
