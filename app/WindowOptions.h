#ifndef RAYDRIFT_WINDOW_OPTIONS_H
#define RAYDRIFT_WINDOW_OPTIONS_H

// The View menu's two switches, as a whole, for whatever keeps them
// between runs.
struct WindowOptions {
	// "Follow newest frame"; a capture's start sets it from the start
	// dialog's "Scroll in view".
	bool fFollowNewest;
	// "Status bar"; off unless asked for.
	bool fStatusBar;
};

#endif
