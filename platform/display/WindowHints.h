#ifndef RAYDRIFT_WINDOW_HINTS_H
#define RAYDRIFT_WINDOW_HINTS_H

#include <InterfaceDefs.h>

// What the window manager is told about a window, so that it decorates and
// stacks it as the window's type and flags mean: a modal window is a
// dialog that stays above the window it belongs to, a window that cannot
// be resized keeps its size, and one that cannot be minimised or zoomed
// gets no box for it.
struct WindowHints {
	enum Kind {
		kNormal,
		kDialog,
		kUtility,
		kMenu,
	};

	Kind kind;
	// The window manager's border and title; a bordered window has none.
	bool decorated;
	bool resizable;
	bool minimizable;
	bool zoomable;
	bool closable;
	// The content sizes the user may drag the window between; 0 is no
	// limit beyond the window manager's own.
	float minWidth;
	float minHeight;
	float maxWidth;
	float maxHeight;

	static WindowHints For(window_type type, uint32 flags);
	// The same with the size limits in device pixels, as the window
	// manager counts them.
	WindowHints Scaled(float scale) const;
	static const char* KindName(Kind kind);
};

#endif
