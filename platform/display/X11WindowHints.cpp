#include "X11WindowHints.h"

#include <SDL_syswm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The Motif hints' layout. Window managers differ in which half they
// follow for the title bar's boxes (some only the decorations), so both
// say the same.
enum {
	kMotifFunctionsFlag = 1L << 0,
	kMotifDecorationsFlag = 1L << 1,

	kMotifResize = 1L << 1,
	kMotifMove = 1L << 2,
	kMotifMinimize = 1L << 3,
	kMotifMaximize = 1L << 4,
	kMotifClose = 1L << 5,

	kMotifBorder = 1L << 1,
	kMotifResizeHandle = 1L << 2,
	kMotifTitle = 1L << 3,
	kMotifMenu = 1L << 4,
	kMotifMinimizeBox = 1L << 5,
	kMotifMaximizeBox = 1L << 6,
};

const char*
TypeAtomName(WindowHints::Kind kind)
{
	switch (kind) {
		case WindowHints::kDialog:
			return "_NET_WM_WINDOW_TYPE_DIALOG";
		case WindowHints::kUtility:
			return "_NET_WM_WINDOW_TYPE_UTILITY";
		default:
			return "_NET_WM_WINDOW_TYPE_NORMAL";
	}
}

}


void
ApplyX11WindowHints(SDL_Window* window, const WindowHints& hints)
{
	// SDL sets popup menus up itself, as override-redirect windows.
	if (hints.kind == WindowHints::kMenu)
		return;
	SDL_SysWMinfo info;
	SDL_VERSION(&info.version);
	if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
		return;
	::Display* display = info.info.x11.display;
	Window xWindow = info.info.x11.window;

	Atom typeProperty = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
	Atom type = XInternAtom(display, TypeAtomName(hints.kind), False);
	XChangeProperty(display, xWindow, typeProperty, XA_ATOM, 32,
		PropModeReplace, reinterpret_cast<unsigned char*>(&type), 1);

	// SDL writes the decorations of a borderless window into the same
	// property; those windows have no boxes to take away.
	if (hints.decorated) {
		long functions = kMotifMove;
		long decorations = kMotifBorder | kMotifTitle | kMotifMenu;
		if (hints.resizable) {
			functions |= kMotifResize;
			decorations |= kMotifResizeHandle;
		}
		if (hints.minimizable) {
			functions |= kMotifMinimize;
			decorations |= kMotifMinimizeBox;
		}
		if (hints.zoomable) {
			functions |= kMotifMaximize;
			decorations |= kMotifMaximizeBox;
		}
		if (hints.closable)
			functions |= kMotifClose;
		long motif[5] = {kMotifFunctionsFlag | kMotifDecorationsFlag, functions,
			decorations, 0, 0};
		Atom motifProperty = XInternAtom(display, "_MOTIF_WM_HINTS", False);
		XChangeProperty(display, xWindow, motifProperty, motifProperty, 32,
			PropModeReplace, reinterpret_cast<unsigned char*>(motif), 5);
	}
	XFlush(display);

	// SDL keeps min = max itself for a window that cannot be resized.
	if (!hints.resizable)
		return;
	if (hints.minWidth > 0 || hints.minHeight > 0) {
		SDL_SetWindowMinimumSize(window, int(hints.minWidth + 0.5f),
			int(hints.minHeight + 0.5f));
	}
	if (hints.maxWidth > 0 || hints.maxHeight > 0) {
		SDL_SetWindowMaximumSize(window, int(hints.maxWidth + 0.5f),
			int(hints.maxHeight + 0.5f));
	}
}
