#ifndef _TEXT_CONTROL_H
#define _TEXT_CONTROL_H

#include <Control.h>

// A label and a one-line text field from the divider on: typing, Backspace,
// Delete, the arrows, Home and End edit it by character while it has the
// focus (Shift extends the selection, Ctrl+A selects all); Enter invokes
// it; a click places the caret, a double-click selects all. The
// modification message, when set, is sent on every change the user makes.
// Text is UTF-8; bytes that are not become U+FFFD.
class BTextControl : public BControl {
public:
	BTextControl(BRect frame, const char* name, const char* label,
		const char* text, BMessage* message,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE);
	virtual ~BTextControl();

	virtual void SetText(const char* text);
	const char* Text() const;
	virtual void SetModificationMessage(BMessage* message);
	BMessage* ModificationMessage() const;
	virtual void SetDivider(float position);
	float Divider() const;
	// Selects all of the text (or places the caret at its end when false).
	void SelectAll(bool select = true);

	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void MakeFocus(bool focus = true);
	virtual void AttachedToWindow();
	virtual void GetPreferredSize(float* width, float* height);

private:
	struct Data;

	BRect FieldFrame() const;
	float TextLeft() const;
	void ScrollCaretIntoView();
	int32 OffsetAt(float x) const;
	void Insert(const char* bytes, int32 numBytes);
	void DeleteSelection();

	Data* fTextData;
};

#endif
