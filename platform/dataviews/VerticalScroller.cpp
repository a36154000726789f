/*
 * Holds a scroll offset in content pixels and changes it for the wheel, for presses on the bar and
 * for requests to show a range. Those paths end in ScrollTo(), which clamps the offset and tells
 * whether it moved, so that callers know when to redraw. The pressed part is kept from MouseDown()
 * to MouseUp(), and thumb drags depend on it.
 */
#include "VerticalScroller.h"

#include <AppDefs.h>
#include <Invoker.h>
#include <Message.h>
#include <Messenger.h>
#include <View.h>
#include <Window.h>

#include <algorithm>

VerticalScroller::VerticalScroller() :
	fBar(B_VERTICAL),
	fValue(0),
	fLine(16),
	fPressed(ListScrollBar::kNoPart),
	fThumbOffset(0)
{
}


void
VerticalScroller::SetFrame(BRect frame)
{
	fBar.SetFrame(frame);
}


bool
VerticalScroller::SetContent(double content, double visible, double line)
{
	// The range is set before the old offset is clamped to it: at 300 with a new maximum of 120,
	// the offset drops to 120 and the result is false.
	fBar.SetProportion(content, visible);
	fLine = line;
	return !ScrollTo(fValue);
}


bool
VerticalScroller::ScrollTo(double value)
{
	value = std::clamp(value, 0.0, fBar.Maximum());
	if (value == fValue)
		return false;
	fValue = value;
	return true;
}


bool
VerticalScroller::Wheel(float lines)
{
	return ScrollTo(fValue + lines * 3 * fLine);
}


bool
VerticalScroller::TakeWheel(const BMessage* message, BView* view)
{
	if (message->what != B_MOUSE_WHEEL_CHANGED)
		return false;
	float delta = 0;
	message->FindFloat("be:wheel_delta_y", &delta);
	if (Wheel(delta))
		view->Invalidate();
	return true;
}


bool
VerticalScroller::Show(double top, double bottom)
{
	if (top < fValue)
		return ScrollTo(top);
	// A range of 40 to 60 in a view of 50 at offset 0 scrolls to 10.
	if (bottom > fValue + fBar.Visible())
		return ScrollTo(bottom - fBar.Visible());
	return false;
}


bool
VerticalScroller::MouseDown(BPoint where)
{
	if (!fBar.Frame().Contains(where))
		return false;
	fPressed = fBar.PartAt(where, fValue);
	// A page keeps one line in sight, but is at least a line.
	double page = std::max(fLine, fBar.Visible() - fLine);
	switch (fPressed) {
		case ListScrollBar::kDecrementArrow:
			ScrollTo(fValue - fLine);
			break;
		case ListScrollBar::kIncrementArrow:
			ScrollTo(fValue + fLine);
			break;
		case ListScrollBar::kTrackBefore:
			ScrollTo(fValue - page);
			break;
		case ListScrollBar::kTrackAfter:
			ScrollTo(fValue + page);
			break;
		case ListScrollBar::kThumb:
			// How far down the thumb was gripped; MouseMoved() takes this off again, so that the
			// thumb does not jump to the pointer.
			fThumbOffset = fBar.Along(where) - fBar.ThumbRect(fValue).top;
			break;
		default:
			break;
	}
	return true;
}


bool
VerticalScroller::MouseMoved(BPoint where)
{
	if (fPressed != ListScrollBar::kThumb)
		return false;
	return ScrollTo(fBar.ValueForThumbAt(fBar.Along(where) - fThumbOffset));
}


void
VerticalScroller::MouseUp()
{
	fPressed = ListScrollBar::kNoPart;
}


void
VerticalScroller::Draw(BView* view) const
{
	fBar.Draw(view, fValue, fPressed);
}


void
VerticalScroller::Send(BView* view, BInvoker* invoker, BMessage* message)
{
	if (invoker->Messenger().IsValid())
		invoker->Invoke(message);
	else if (view->Window() != NULL)
		BMessenger(view->Window()).SendMessage(message);
}
