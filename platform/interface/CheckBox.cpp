/*
 * Draws a box with a label beside it and flips its value between off and on. A click that ends
 * inside and the Space key do the same thing: they set the new value first and invoke afterwards,
 * so a receiver that asks for Value() finds the new state. BControl's helpers track the press in
 * between.
 */
#include <CheckBox.h>

#include <algorithm>
#include <cmath>

namespace {

const float kBoxSize = 12;
const float kLabelGap = 6;

}


BCheckBox::BCheckBox(BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags) :
	BControl(frame, name, label, message, resizingMode, flags)
{
}


BCheckBox::~BCheckBox()
{
}


void
BCheckBox::Draw(BRect)
{
	BRect bounds = Bounds();
	font_height height;
	GetFontHeight(&height);
	float textHeight = ceilf(height.ascent + height.descent);

	// Centres the box: a bounds height of 17 means 18 rows, so the box takes rows 3 to 14.
	float boxTop = floorf((bounds.Height() + 1 - kBoxSize) / 2);
	BRect box(1, boxTop, kBoxSize, boxTop + kBoxSize - 1);
	rgb_color border = ui_color(B_CONTROL_BORDER_COLOR);
	rgb_color text = ui_color(B_CONTROL_TEXT_COLOR);
	if (!IsEnabled()) {
		border = tint_color(border, B_LIGHTEN_1_TINT);
		text = tint_color(text, B_LIGHTEN_1_TINT);
	}

	SetHighColor(IsPressed()
			? tint_color(ui_color(B_CONTROL_BACKGROUND_COLOR), B_DARKEN_1_TINT)
			: ui_color(B_CONTROL_BACKGROUND_COLOR));
	FillRect(box);
	SetHighColor(IsFocus() ? ui_color(B_NAVIGATION_BASE_COLOR) : border);
	StrokeRect(box);

	// Anything but off shows the tick, and the next toggle turns it off.
	if (Value() != B_CONTROL_OFF) {
		// A tick, two strokes two pixels thick.
		SetHighColor(
			IsEnabled() ? ui_color(B_CONTROL_HIGHLIGHT_COLOR) : border);
		SetPenSize(2);
		BPoint a(box.left + 3, box.top + 6);
		BPoint b(box.left + 5, box.bottom - 3);
		BPoint c(box.right - 2, box.top + 3);
		StrokeLine(a, b);
		StrokeLine(b, c);
		// The pen size stays with the view, so without this the next outline would be two pixels
		// thick.
		SetPenSize(1);
	}

	if (Label() == NULL)
		return;
	float y = floorf((bounds.Height() + 1 - textHeight) / 2 + height.ascent);
	SetHighColor(text);
	SetLowColor(ViewColor());
	DrawString(Label(), BPoint(box.right + kLabelGap, y));
}


void
BCheckBox::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	// A click takes the keyboard focus, so Space goes on from there. A
	// button leaves the focus where it was: its job is done once clicked.
	if ((Flags() & B_NAVIGABLE) != 0)
		MakeFocus(true);
	BeginPress(where);
}


void
BCheckBox::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!TrackPress(where))
		BControl::MouseMoved(where, transit, dragMessage);
}


void
BCheckBox::MouseUp(BPoint where)
{
	if (EndPress(where)) {
		SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
		Invoke();
	}
}


void
BCheckBox::KeyDown(const char* bytes, int32 numBytes)
{
	// Space alone toggles; Enter is passed on with the other keys.
	if (numBytes == 1 && bytes[0] == B_SPACE && IsEnabled()) {
		SetValue(Value() == B_CONTROL_OFF ? B_CONTROL_ON : B_CONTROL_OFF);
		Invoke();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}


void
BCheckBox::AttachedToWindow()
{
	BControl::AttachedToWindow();
}


void
BCheckBox::GetPreferredSize(float* width, float* height)
{
	font_height fontHeight;
	GetFontHeight(&fontHeight);
	float textHeight = ceilf(fontHeight.ascent + fontHeight.descent);
	// A label 50 wide gives 12 + 6 + 50 + 2 = 70. Draw() starts it at 18, so it ends at 68.
	if (width != NULL) {
		float labelWidth = Label() != NULL ? ceilf(StringWidth(Label())) : 0;
		*width = kBoxSize + kLabelGap + labelWidth + 2;
	}
	// Whichever is taller, box or text, decides, with two pixels added.
	if (height != NULL)
		*height = std::max(kBoxSize + 2, textHeight + 2);
}
