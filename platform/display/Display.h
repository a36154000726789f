#ifndef RAYDRIFT_DISPLAY_H
#define RAYDRIFT_DISPLAY_H

#include "WindowFrame.h"
#include "WindowHints.h"

#include <InterfaceDefs.h>
#include <Messenger.h>
#include <Rect.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class BMessage;
// Names a window; the display never follows the pointer (it sits below the
// interface kit) and reaches the window through its DisplayClient.
class BWindow;

// Private messages between the display and its windows.
enum {
	// The window's refresh came: draw what was invalidated.
	kMsgWindowUpdate = '_UPD',
	// The window manager moved or resized the window: "frame" (BRect).
	kMsgWindowFrameChanged = '_WFC',
};

// What the display needs of a window; the interface kit implements it.
class DisplayClient {
public:
	// The display's own messages (updates, frame changes): ahead of the
	// window's others and never refused for room, so that a window flooded
	// with messages still learns its size and draws. Takes the message.
	virtual status_t PostDisplayMessage(BMessage* message) = 0;
	// Whether the window's thread runs.
	virtual bool IsRunning() const = 0;
	// The window, for the messages that may be refused.
	virtual BMessenger Target() const = 0;

protected:
	~DisplayClient() = default;
};

// The server side of windows: the windows it shows, their refreshes and
// their input, over one backend (SDL2 on a real screen, or headless). All
// methods may be called from any thread.
//
// Refreshes are coalesced: a window asks once, the display posts one update
// message at its next refresh (about 60 a second) and asks nothing more of
// the window until it has drawn. The update goes ahead of the window's
// queue and is never refused for room; only when no message can be made
// is it tried again at the next refresh.
//
// Lock order: a window drawing holds its frame lock and may take the
// display's lock (fLock) to ask for a refresh. The display therefore never
// takes a frame lock, nor calls the window server, while it holds fLock:
// it takes what it needs under fLock and copies pixels without it.
class Display {
public:
	// The running display, started on first use. Without one (no screen
	// and no headless choice) it prints one line and ends the process with
	// status 1.
	static Display* Get();
	// The running display or NULL; never starts one.
	static Display* Running();
	// Closes the display; the next Get() starts a new one.
	static void Shutdown();

	static void ChooseHeadless();
	static bool HeadlessChosen();
	static void SetHeadlessScreenSize(float width, float height);
	// The headless display's scale, for windows made from now on.
	static void SetHeadlessScale(float scale);
	static uint32 CurrentModifiers();

	virtual ~Display();

	// In logical pixels.
	virtual BRect ScreenFrame() = 0;
	// Device pixels to a logical one, for windows made from now on.
	virtual float Scale() = 0;
	virtual bool IsHeadless() const = 0;

	// Windows, keyed by the BWindow until it is removed.
	// The client lives until RemoveWindow.
	void AddWindow(BWindow* window, DisplayClient* client,
		const std::shared_ptr<WindowFrame>& pixels, BRect frame,
		const char* title, window_type type, uint32 flags);
	void RemoveWindow(BWindow* window);
	void ShowWindow(BWindow* window, bool show);
	void SetWindowTitle(BWindow* window, const char* title);
	void SetWindowFrame(BWindow* window, BRect frame);
	void ActivateWindow(BWindow* window);
	bool HasWindow(BWindow* window);
	// The content sizes the user may give the window (width and height,
	// as BRect's Width()+1); 0 for no limit.
	void SetWindowSizeLimits(BWindow* window, float minWidth, float minHeight,
		float maxWidth, float maxHeight);
	// What the window manager is told of the window, and the window a
	// dialog belongs to (decided when it is shown; NULL for none).
	bool WindowManagerHints(BWindow* window, WindowHints* hints,
		BWindow** transientFor);

	// Refreshes.
	void RequestRefresh(BWindow* window);
	// The window drew rects (window coordinates) into its surface, for an
	// update message or on its own (UpdateIfNeeded).
	void FrameDone(BWindow* window, const std::vector<BRect>& rects,
		bool forUpdate);
	bool IsIdle(BWindow* window);

	// Input, from the backend's events or the testing interface: applies
	// modality and posts the message to the window. Takes the message; a
	// NULL one (it could not be made) is B_NO_MEMORY and nothing is sent.
	// Keys for a window that a modal window blocks go to the modal window:
	// the window system's focus may still be on the window behind it for a
	// moment after the modal window appeared.
	status_t DeliverInput(BWindow* window, BMessage* message);
	// The close box: ignored for B_NOT_CLOSABLE windows and while a modal
	// window blocks this one.
	status_t DeliverClose(BWindow* window);
	// The pointer and buttons as last delivered to the window.
	bool MouseState(BWindow* window, BPoint* where, uint32* buttons);

	struct ShownWindow {
		BWindow* window;
		std::string title;
		int64 order;
	};
	// Writes the window's frame as it is in its surface.
	status_t WriteFramePNG(BWindow* window, const char* path);

	// The text the program put on the clipboard last. Headless it stays
	// here; on a screen the backend also hands it to the desktop, where
	// other programs paste it.
	void SetClipboardText(const std::string& text);
	std::string ClipboardText();

	// Shown windows that are not menus, in the order they were shown.
	std::vector<ShownWindow> ShownWindows();
	// Menu windows shown whose thread runs, in the order they were shown.
	// Decided under the display's lock, which a window's destructor takes
	// first.
	std::vector<BWindow*> OpenMenuWindows();
	int64 ShowCount();

protected:
	struct Record {
		BWindow* window;
		DisplayClient* client;
		BMessenger messenger;
		std::shared_ptr<WindowFrame> pixels;
		BRect frame;
		std::string title;
		window_type type;
		uint32 flags;
		WindowHints hints;
		BWindow* transientFor;
		bool shown;
		int64 showOrder;
		bool refreshWanted;
		bool updatePosted;
		BPoint mouse;
		uint32 buttons;
	};

	Display();

	// Called by backends, with fLock held unless stated otherwise.
	Record* Find(BWindow* window);
	// Posts the update messages due at a refresh; without fLock.
	void PostRefreshes();
	// Posts a message of the display's to the window of a record, which
	// lives as long as its record: its destructor removes the record under
	// fLock first. Takes the message; NULL is B_NO_MEMORY.
	status_t PostToWindow(Record& record, BMessage* message);
	bool BlockedByModal(const Record& record);
	Record* TopModal();
	// Makes the window the active one and tells both windows.
	void SetActive(Record* record);
	Record* TopShown();
	// The window a dialog being shown belongs to: the one the user was
	// working in, the active one, else the last shown that is not a menu.
	Record* ParentFor(const Record& record);

	// Backend hooks, called with fLock held: they queue work for the
	// display's own thread and wake it, and never call back into the
	// window, take a frame lock or wait for the window server.
	virtual void BackendAdd(Record& record) = 0;
	virtual void BackendRemove(Record& record) = 0;
	virtual void BackendShow(Record& record) = 0;
	virtual void BackendTitle(Record& record) = 0;
	virtual void BackendFrame(Record& record) = 0;
	// The record's hints changed after it was added.
	virtual void BackendHints(Record& record) = 0;
	virtual void BackendPresent(Record& record, const std::vector<BRect>& rects)
		= 0;
	// Brings the window to the front; on a real screen the window manager
	// then gives it the focus, which comes back as its activation.
	virtual void BackendRaise(Record& record) = 0;
	// A refresh was asked for: wake the refresh clock.
	virtual void WakeForRefresh() = 0;
	// fClipboard changed.
	virtual void BackendClipboard()
	{
	}
	virtual void Stop() = 0;

	std::mutex fLock;
	std::map<BWindow*, Record> fWindows;
	BWindow* fActive;
	int64 fShowCount;
	std::string fClipboard;
};

#endif
