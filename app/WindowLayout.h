#ifndef RAYDRIFT_WINDOW_LAYOUT_H
#define RAYDRIFT_WINDOW_LAYOUT_H

#include <Rect.h>

class BColumnListView;
class BWindow;
class Settings;

// The main window's frame, its columns' widths and its sort, as kept in
// the settings. Nothing kept can make the window unusable: the frame is
// fitted to the screen and the window's size limits, widths to their
// columns' bounds.
class WindowLayout {
public:
	// Called once the window and its list are built, before Show().
	static void Apply(const Settings& settings, BWindow* window,
		BColumnListView* list);
	// Called as the window closes, with it locked.
	static void Keep(Settings* settings, BWindow* window,
		BColumnListView* list);

	// frame, sized within the limits and the screen, moved onto the screen.
	static BRect Fit(BRect frame, BRect screen, float minWidth,
		float minHeight);
};

#endif
