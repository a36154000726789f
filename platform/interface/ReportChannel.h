#ifndef RAYDRIFT_REPORT_CHANNEL_H
#define RAYDRIFT_REPORT_CHANNEL_H

#include <Rect.h>
#include <SupportDefs.h>

#include <string>
#include <vector>

class BView;
class BWindow;
class WindowSurface;

// What the windows show and do, for end-to-end tests that drive a program
// with real input and need to know where things are and when they are
// ready. Off unless RAYDRIFT_UI_REPORT names a file when the program starts;
// then reports are appended to that file. Users never set it, and off it
// costs one test per window message.
//
// A line is fields separated by tabs, the first its kind. WINDOW is the
// window's thread id, never reused; RECT is "left top right bottom" in
// whole screen pixels of the device (the logical ones times the display's
// scale), edges included.
//	shown WINDOW TITLE RECT        shown
//	hidden WINDOW TITLE            hidden, or quitting
// Once a message is handled (drawing included), when anything below changed
// since the window last said:
//	layout WINDOW TITLE RECT STATE then, for what the window holds now:
//	view WINDOW NAME RECT LABEL STATE   every named view shown
//	text WINDOW NAME TEXT               after a text control's view line
//	part WINDOW NAME LABEL RECT STATE   after a view's line, each part of it
//	                                    its kit lists (a tree's rows)
//	item WINDOW LABEL RECT STATE        a menu bar's titles, an open menu's items
//	alert WINDOW TEXT                   an alert's text
// and once nothing is queued and nothing is left to draw, if the window drew
// or said its layout since it last said so:
//	idle WINDOW TITLE
// STATE is words separated by spaces: "active" for a window that has the
// keyboard (a click that comes with the focus may be ignored), "scale=N"
// in a layout line where N device pixels make a logical one (N not 1),
// "focus",
// "disabled", "value=N" for a control, "marked" and "submenu" for an item,
// "highlighted" for the item of an open menu that Enter would choose, and
// what describers add.
class ReportChannel {
public:
	// Hooks of the interface kit, called with the window locked; they
	// return at once while off.
	static void WindowShown(BWindow* window, const WindowSurface* surface,
		bool shown);

	// Made where a window dispatches a message: reports what the message
	// changed once it is handled.
	class Dispatch {
	public:
		Dispatch(BWindow* window, const WindowSurface* surface);
		~Dispatch();

		Dispatch(const Dispatch&) = delete;
		Dispatch& operator=(const Dispatch&) = delete;

	private:
		BWindow* fWindow;
		const WindowSurface* fSurface;
		int64 fRedraws;
	};

	// A kit above this one adds words to the STATE of its views (the list
	// view its rows, say); called on the view's window thread.
	typedef void (*Describer)(BView* view, std::string* state);
	static void AddDescriber(Describer describer);

	// What a kit above this one says of the parts of its views that a test
	// clicks: a tree's visible rows, a dump's lines. fRect is in the view's
	// coordinates; the channel reports it on the screen.
	struct Part {
		std::string fLabel;
		BRect fRect;
		std::string fState;
	};
	typedef void (*PartLister)(BView* view, std::vector<Part>* parts);
	static void AddPartLister(PartLister lister);
};

#endif
