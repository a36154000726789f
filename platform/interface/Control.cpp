/*
 * Holds what controls share: label, value, enabled state, the sending of their message and the
 * tracking of a mouse press. Subclasses call BeginPress(), TrackPress() and EndPress() from their
 * mouse methods, in that order. fTracking says that a press is under way, fPressed that the
 * pointer is inside during it. Changing the value sends nothing; that takes a call to Invoke().
 */
#include <Control.h>

#include <Message.h>
#include <Window.h>

#include <cstdlib>
#include <cstring>


BControl::BControl(BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags) :
	BView(frame, name, resizingMode, flags),
	BInvoker(message, NULL),
	fLabel(label != NULL ? strdup(label) : NULL),
	fValue(B_CONTROL_OFF),
	fEnabled(true),
	fTracking(false),
	fPressed(false)
{
}


BControl::~BControl()
{
	free(fLabel);
}


void
BControl::SetLabel(const char* label)
{
	// Returning here also keeps SetLabel(Label()) from freeing the string it is about to copy.
	if (label != NULL && fLabel != NULL && strcmp(label, fLabel) == 0)
		return;
	free(fLabel);
	fLabel = label != NULL ? strdup(label) : NULL;
	Invalidate();
}


const char*
BControl::Label() const
{
	return fLabel;
}


void
BControl::SetValue(int32 value)
{
	if (value == fValue)
		return;
	fValue = value;
	Invalidate();
}


int32
BControl::Value() const
{
	return fValue;
}


void
BControl::SetValueNoUpdate(int32 value)
{
	// Any redraw is left to the caller.
	fValue = value;
}


void
BControl::SetEnabled(bool enabled)
{
	if (enabled == fEnabled)
		return;
	fEnabled = enabled;
	// A disabled control gives up the focus. MakeFocus() refuses a disabled control only when it
	// would gain it, so this call goes through.
	if (!fEnabled && IsFocus())
		MakeFocus(false);
	Invalidate();
}


bool
BControl::IsEnabled() const
{
	return fEnabled;
}


namespace {

// A control's own fields win over whatever the caller's message carried.
void
SetInt64(BMessage& message, const char* name, int64 value)
{
	if (message.ReplaceInt64(name, value) != B_OK)
		message.AddInt64(name, value);
}


void
SetPointer(BMessage& message, const char* name, const void* value)
{
	if (message.ReplacePointer(name, value) != B_OK)
		message.AddPointer(name, value);
}

}


status_t
BControl::Invoke(BMessage* message)
{
	if (message == NULL)
		message = Message();
	if (message == NULL)
		return B_BAD_VALUE;

	// The extra fields go into a copy, so the original can be sent again unchanged.
	BMessage copy(*message);
	SetInt64(copy, "when", system_time());
	SetPointer(copy, "source", this);

	BMessenger messenger = Messenger();
	// Without a target in this program the message goes to the control's own window, so a detached
	// control has nowhere to send it.
	if (!messenger.IsTargetLocal()) {
		if (Window() == NULL)
			return B_NO_INIT;
		messenger = BMessenger(Window());
	}
	return messenger.SendMessage(&copy);
}


void
BControl::AttachedToWindow()
{
	// Controls sit on their parent's background.
	if (Parent() != NULL)
		SetViewColor(Parent()->ViewColor());
	else
		SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	// Text is blended against the low colour, so it has to match the background.
	SetLowColor(ViewColor());
	BView::AttachedToWindow();
}


void
BControl::MessageReceived(BMessage* message)
{
	BView::MessageReceived(message);
}


void
BControl::MakeFocus(bool focus)
{
	if (focus && !fEnabled)
		return;
	// The window may have moved the focus already when it tells the old
	// focus view; redraw either way so the focus mark follows.
	BView::MakeFocus(focus);
	Invalidate();
}


void
BControl::KeyDown(const char* bytes, int32 numBytes)
{
	BView::KeyDown(bytes, numBytes);
}


void
BControl::MouseDown(BPoint where)
{
	BView::MouseDown(where);
}


void
BControl::MouseUp(BPoint where)
{
	BView::MouseUp(where);
}


void
BControl::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	BView::MouseMoved(where, transit, dragMessage);
}


bool
BControl::IsTracking() const
{
	return fTracking;
}


void
BControl::SetTracking(bool state)
{
	fTracking = state;
}


void
BControl::BeginPress(BPoint where)
{
	SetTracking(true);
	fPressed = Bounds().Contains(where);
	// Brings in pointer events from outside the bounds too, so a release elsewhere still ends the
	// press.
	SetMouseEventMask(B_POINTER_EVENTS);
	Invalidate();
}


bool
BControl::TrackPress(BPoint where)
{
	// False tells the subclass that the move belongs to no press and should go to the base class.
	if (!IsTracking())
		return false;
	bool inside = Bounds().Contains(where);
	// Redraws only when the pointer crosses the edge, not on every move.
	if (inside != fPressed) {
		fPressed = inside;
		Invalidate();
	}
	return true;
}


bool
BControl::EndPress(BPoint where)
{
	if (!IsTracking())
		return false;
	// The press is cleared wherever it ends; the return value alone says whether it counts as a
	// click.
	SetTracking(false);
	fPressed = false;
	Invalidate();
	return IsEnabled() && Bounds().Contains(where);
}


bool
BControl::IsPressed() const
{
	return fPressed;
}
