#ifndef _VERTICAL_SCROLLER_H
#define _VERTICAL_SCROLLER_H

#include <ListScrollBar.h>

#include <Rect.h>

class BInvoker;
class BMessage;
class BView;

// The vertical scroll bar the outline and dump views draw into themselves,
// and where they are scrolled to. The views never move their own origin:
// the value is the content offset in pixels, kept between 0 and the
// content less what is in view.
class VerticalScroller {
public:
	VerticalScroller();

	void SetFrame(BRect frame);
	BRect Frame() const
	{
		return fBar.Frame();
	}
	// line: the step of an arrow and of the wheel. False when the value
	// had to move into the new range.
	bool SetContent(double content, double visible, double line);
	bool Needed() const
	{
		return fBar.Maximum() > 0;
	}
	double Value() const
	{
		return fValue;
	}
	// True when the value changed.
	bool ScrollTo(double value);
	bool Wheel(float lines);
	// B_MOUSE_WHEEL_CHANGED scrolls and invalidates the view; false for
	// any other message.
	bool TakeWheel(const BMessage* message, BView* view);
	// Scrolls as little as needed to show top to bottom (content pixels).
	bool Show(double top, double bottom);

	// A press on the bar: an arrow steps a line, the track a page, the
	// thumb follows the pointer until the button is released. False when
	// where is not on the bar.
	bool MouseDown(BPoint where);
	// True when the value changed.
	bool MouseMoved(BPoint where);
	void MouseUp();
	bool Tracking() const
	{
		return fPressed != ListScrollBar::kNoPart;
	}

	void Draw(BView* view) const;

	// Sends the message to the invoker's target, or to the view's window
	// when it has none.
	static void Send(BView* view, BInvoker* invoker, BMessage* message);

private:
	ListScrollBar fBar;
	double fValue;
	double fLine;
	ListScrollBar::Part fPressed;
	float fThumbOffset;
};

#endif
