#ifndef _BUTTON_H
#define _BUTTON_H

#include <Control.h>

// A push button: a click, Space while focused, or Enter when it is its
// window's default button, invokes it. The default button is drawn with a
// marked frame.
class BButton : public BControl {
public:
	BButton(BRect frame, const char* name, const char* label, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BButton();

	virtual void MakeDefault(bool state);
	bool IsDefault() const;

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void AttachedToWindow();
	virtual void GetPreferredSize(float* width, float* height);
	virtual void SetLabel(const char* label);
	virtual status_t Invoke(BMessage* message = NULL);

private:
	bool fDefault;
};

#endif
