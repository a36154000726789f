#ifndef _CONTROL_H
#define _CONTROL_H

#include <Invoker.h>
#include <View.h>

// A view that sends a message when used: Invoke adds "when" (int64,
// system_time) and "source" (pointer to the control) to a copy of the
// message and sends it to the target, by default the control's window.
class BControl : public BView, public BInvoker {
public:
	BControl(BRect frame, const char* name, const char* label,
		BMessage* message, uint32 resizingMode, uint32 flags);
	virtual ~BControl();

	virtual void SetLabel(const char* label);
	const char* Label() const;
	virtual void SetValue(int32 value);
	int32 Value() const;
	virtual void SetEnabled(bool enabled);
	bool IsEnabled() const;

	virtual status_t Invoke(BMessage* message = NULL);

	virtual void AttachedToWindow();
	virtual void MessageReceived(BMessage* message);
	virtual void MakeFocus(bool focus = true);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage);

protected:
	bool IsTracking() const;
	void SetTracking(bool state);

	// A press that acts when released over the control: it shows pressed
	// while the pointer is over the control and the button is held.
	void BeginPress(BPoint where);
	// False when no press is being tracked.
	bool TrackPress(BPoint where);
	// True when the press ended over the control while it is enabled.
	bool EndPress(BPoint where);
	bool IsPressed() const;
	void SetValueNoUpdate(int32 value);

private:
	char* fLabel;
	int32 fValue;
	bool fEnabled;
	bool fTracking;
	bool fPressed;
};

#endif
