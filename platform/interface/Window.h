#ifndef _WINDOW_H
#define _WINDOW_H

#include <InterfaceDefs.h>
#include <Looper.h>
#include <Rect.h>

#include <vector>

class BButton;
class BMenuBar;
class BMenuItem;
class BView;
class WindowSurface;

// A window is a looper: its thread runs from the first Show() until it
// quits, and every view of it is drawn and gets its input on that thread,
// with the window locked. The frame is in screen coordinates and holds the
// content only (the window manager's border and title lie outside it).
//
// Input arrives as messages from the display: B_MOUSE_DOWN, B_MOUSE_UP and
// B_MOUSE_MOVED ("where" in window coordinates, "buttons", "modifiers",
// "clicks"), B_MOUSE_WHEEL_CHANGED ("be:wheel_delta_x", "be:wheel_delta_y"),
// B_KEY_DOWN and B_KEY_UP ("byte" int8, "bytes" string, "key" int32,
// "modifiers" int32, "raw_char" int32), B_WINDOW_ACTIVATED ("active"), and
// B_QUIT_REQUESTED for the close box. The window routes them to the view
// under the pointer or with the focus; its common filters see them first.
// B_KEY_DOWN with the command key runs the shortcuts of the window and of
// its key menu bar; Enter invokes the default button; Tab moves the focus
// among B_NAVIGABLE views.
class BWindow : public BLooper {
public:
	BWindow(BRect frame, const char* title, window_type type, uint32 flags,
		uint32 workspace = B_CURRENT_WORKSPACE);
	virtual ~BWindow();

	// The first Show() starts the window's thread.
	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	// Needs the window locked; deletes the window.
	virtual void Quit();
	virtual bool QuitRequested();

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);
	virtual void MenusBeginning();
	virtual void MenusEnded();

	// The content's views.
	void AddChild(BView* child, BView* before = NULL);
	bool RemoveChild(BView* child);
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* FindView(const char* name) const;
	BView* FindView(BPoint point) const;
	BView* CurrentFocus() const;

	BRect Frame() const;
	BRect Bounds() const;
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dx, float dy);
	void CenterOnScreen();
	// The sizes, as Width() and Height(), the window keeps to: ResizeTo()
	// and the user dragging its border alike. None but 0 and 32768 until
	// set.
	void SetSizeLimits(float minWidth, float maxWidth, float minHeight,
		float maxHeight);
	void GetSizeLimits(float* minWidth, float* maxWidth, float* minHeight,
		float* maxHeight) const;

	void SetTitle(const char* title);
	const char* Title() const;
	window_type Type() const;
	uint32 Flags() const;
	uint32 Workspaces() const;

	void Activate(bool active = true);
	bool IsActive() const;
	bool IsModal() const;

	// Enter invokes the default button, which draws itself marked.
	void SetDefaultButton(BButton* button);
	BButton* DefaultButton() const;

	// Shortcuts: key with the command key and the given modifiers posts a
	// copy of the message to the target (the window when NULL). The window
	// owns the message.
	void AddShortcut(uint32 key, uint32 modifiers, BMessage* message,
		BHandler* target = NULL);
	void RemoveShortcut(uint32 key, uint32 modifiers);
	// The menu bar whose items' shortcuts the window runs; the first menu
	// bar added becomes it.
	BMenuBar* KeyMenuBar() const;
	void SetKeyMenuBar(BMenuBar* bar);

	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	BRect ConvertToScreen(BRect rect) const;
	BRect ConvertFromScreen(BRect rect) const;

	// Draws what was invalidated now, on the calling thread, which must
	// hold the lock; used while the window's thread waits (BAlert::Go).
	void UpdateIfNeeded();
	// Frames drawn so far (for tests and the benchmarks).
	int64 CountRedraws() const;

private:
	friend class BView;
	friend class WindowSurface;

	BWindow(const BWindow&) = delete;
	BWindow& operator=(const BWindow&) = delete;

	struct Data;

	WindowSurface* Surface() const;
	// The display's own messages (updates, frame changes): ahead of the
	// window's others and never refused for room, so that a window flooded
	// with messages still learns its size and draws. Takes the message.
	status_t PostDisplayMessage(BMessage* message);
	void InvalidateWindowRect(BRect rect);
	void RequestRefresh();
	void Update();
	void SetFocusView(BView* view, bool focus);
	void ViewDetached(BView* view);
	void SetMouseView(BView* view);
	void LastMouse(BPoint* where, uint32* buttons) const;
	void ApplyFrame(BRect frame, bool fromDisplay);
	void HandleMouse(BMessage* message);
	void HandleKeyDown(BMessage* message);
	void HandleActivation(bool active);
	void Navigate(bool backwards, uint32 flag);
	bool RunShortcut(uint32 key, uint32 modifiers);

	Data* fData;
};

#endif
