#ifndef RAYDRIFT_WINDOW_LAYOUT_H
#define RAYDRIFT_WINDOW_LAYOUT_H

#include <Point.h>
#include <Rect.h>

class BColumnListView;
class BWindow;
class Settings;

// The main window's frame, its columns' widths and its sort, as kept in
// the settings. Nothing kept can make the window unusable: the frame is
// fitted to the screen and the window's size limits, widths to their
// columns' bounds.
//
// A window manager that puts its frame where the window asked to be moves
// the window itself down and right by the frame's edges when it first
// shows it; the frame is kept without that offset, or the window would
// creep across the screen from one run to the next.
class WindowLayout {
public:
	WindowLayout();

	// Called once the window and its list are built, before Show().
	void Apply(const Settings& settings, BWindow* window,
		BColumnListView* list);
	// Called when the window is activated: the first time, the window
	// manager has placed it.
	void Placed(BWindow* window);
	// Called as the window closes, with it locked.
	void Keep(Settings* settings, BWindow* window, BColumnListView* list);

	// frame, sized within the limits and the screen, moved onto the screen.
	static BRect Fit(BRect frame, BRect screen, float minWidth,
		float minHeight);

private:
	BPoint fAsked;
	BPoint fOffset;
	bool fPlaced;
};

#endif
