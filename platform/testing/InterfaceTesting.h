#ifndef _INTERFACE_TESTING_H
#define _INTERFACE_TESTING_H

#include <InterfaceDefs.h>
#include <Rect.h>

#include <string>
#include <vector>

class BApplication;
class BButton;
class BView;
class BWindow;

// Test helpers for windows on the headless display; never used by the
// system itself. Input goes through the display's own path (routing,
// modality, filters, focus), exactly as a user's would.
namespace InterfaceTesting {

// Chooses the headless display for this process; call before the first
// BApplication. The screen is 1024 by 768 unless set.
void UseHeadlessDisplay();
void SetHeadlessScreenSize(float width, float height);
// Device pixels to a logical one on the headless display, for windows made
// from now on (1 unless set). Frames stay logical; the pixels a window
// renders are the logical size times the scale.
void SetHeadlessScale(float scale);
bool IsHeadless();

// The scale the display would choose from these sources (NULL where there
// is none): the program's setting, the desktop's and the X resources text.
// What it passed over is in warnings.
float ChooseScale(const char* setting, const char* desktop,
	const char* resources, std::vector<std::string>* warnings);
// Whether a display runs now: the first window starts one; the end of an
// application's Run() closes the real screen's (the headless one stays).
bool DisplayRunning();

// Runs app->Run() on a thread of its own, for tests that drive it from the
// test's thread; Stop posts B_QUIT_REQUESTED and waits for Run() to return
// (B_TIMED_OUT when it does not).
status_t StartApplication(BApplication* app);
status_t StopApplication(BApplication* app, bigtime_t timeout = 5000000);

// The application's windows that are shown, in the order they were shown;
// menus' pop-up windows are left out.
std::vector<BWindow*> ShownWindows();
// Waits until a shown window has that title (NULL: any new window shown
// after the call started); NULL on time out.
BWindow* WaitForWindow(const char* title, bigtime_t timeout = 5000000);
// Waits until the window has quit (it is deleted by then).
status_t WaitForWindowToQuit(BWindow* window, bigtime_t timeout = 5000000);
// Waits until the window's looper has handled everything posted to it (and
// what that posted in turn) and the window has drawn what was invalidated;
// B_CANCELED when the window quit meanwhile.
status_t WaitForIdle(BWindow* window, bigtime_t timeout = 5000000);

// Input through the display. Points are in the window's coordinates, or in
// the view's for the View variants.
status_t Click(BWindow* window, BPoint where,
	uint32 buttons = B_PRIMARY_MOUSE_BUTTON, uint32 modifiers = 0,
	int32 clicks = 1);
status_t ClickView(BView* view, BPoint where,
	uint32 buttons = B_PRIMARY_MOUSE_BUTTON, uint32 modifiers = 0,
	int32 clicks = 1);
status_t MouseDown(BWindow* window, BPoint where,
	uint32 buttons = B_PRIMARY_MOUSE_BUTTON, uint32 modifiers = 0);
status_t MouseMove(BWindow* window, BPoint where);
status_t MouseUp(BWindow* window, BPoint where);
status_t Wheel(BWindow* window, BPoint where, float deltaX, float deltaY,
	uint32 modifiers = 0);
// A click as the real screen's input path gets it: at a device pixel of the
// window, turned into logical units on its way in.
status_t ClickAtDevicePixel(BWindow* window, int32 x, int32 y);
// A key by its byte (a character, or B_ESCAPE, B_ENTER, B_TAB, arrows ...)
// with modifiers (B_COMMAND_KEY for Ctrl shortcuts).
status_t PressKey(BWindow* window, int32 byte, uint32 modifiers = 0);
// A function key by its key code (B_F1_KEY to B_F12_KEY).
status_t PressFunctionKey(BWindow* window, int32 key, uint32 modifiers = 0);
status_t TypeText(BWindow* window, const char* utf8);
// The close box.
status_t CloseWindow(BWindow* window);

// Finds a view of the window's tree by name, or a BButton by its label;
// locks the window while it looks.
BView* FindView(BWindow* window, const char* name);
BButton* FindButton(BWindow* window, const char* label);
// Clicks the middle of the button labelled so.
status_t PressButton(BWindow* window, const char* label);

// The clock of the kits' timers (a held scroll arrow repeating): switched
// to one that moves only when advanced, before the first timer starts.
// Advancing posts what fell due on the way and returns how many messages.
void UseManualTimerClock();
int32 AdvanceTimerClock(bigtime_t delta);
int32 CountTimers();

// Draws the window as it is now and writes it as a PNG.
status_t RenderToPNG(BWindow* window, const char* path);

// What the display tells the window manager of a window.
struct WindowManagerHints {
	// "normal", "dialog", "utility" or "menu".
	std::string type;
	// The window a dialog stays above; NULL when none or not yet shown.
	BWindow* transientFor;
	bool decorated;
	bool resizable;
	bool minimizable;
	bool zoomable;
	bool closable;
	// Pixels, 0 for no limit.
	float minWidth;
	float minHeight;
	float maxWidth;
	float maxHeight;
};
// B_BAD_VALUE for a window the display does not know.
status_t GetWindowManagerHints(BWindow* window, WindowManagerHints* hints);

}

#endif
