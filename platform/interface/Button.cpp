/*
 * Draws a push button and turns clicks and keys into Invoke(). A click goes through BControl's
 * press helpers: MouseDown() begins it, MouseMoved() keeps the pressed look in step with the
 * pointer, and MouseUp() invokes if it ends inside. Both the button and its window know which
 * button is the default, and MakeDefault() and AttachedToWindow() bring the two into line.
 */
#include <Button.h>

#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {

const float kMinimumWidth = 75;
const float kLabelPadding = 10;
const float kVerticalPadding = 4;
const float kRadius = 3;


// Returns the rounded text height and also fills in the metrics, whose ascent Draw() needs for the
// baseline.
float
LabelHeight(const BView* view, font_height* height)
{
	view->GetFontHeight(height);
	return ceilf(height->ascent + height->descent);
}

}


BButton::BButton(BRect frame, const char* name, const char* label,
	BMessage* message, uint32 resizingMode, uint32 flags) :
	BControl(frame, name, label, message, resizingMode, flags),
	fDefault(false)
{
	// The height comes from the font, whatever the frame said; callers lay
	// out by the bounds they find after construction.
	float width;
	float height;
	GetPreferredSize(&width, &height);
	// The width the caller asked for stays, even if the label would prefer more.
	ResizeTo(Bounds().Width(), height);
}


BButton::~BButton()
{
}


void
BButton::MakeDefault(bool state)
{
	if (state == fDefault)
		return;
	// Set before the window is told, so that a call back into MakeDefault() with the same state
	// returns at once.
	fDefault = state;
	Invalidate();
	BWindow* window = Window();
	// Without a window the flag just waits; AttachedToWindow() passes it on.
	if (window == NULL)
		return;
	if (state && window->DefaultButton() != this)
		window->SetDefaultButton(this);
	else if (!state && window->DefaultButton() == this)
		window->SetDefaultButton(NULL);
}


bool
BButton::IsDefault() const
{
	return fDefault;
}


void
BButton::Draw(BRect)
{
	BRect bounds = Bounds();
	rgb_color panel = ViewColor();
	rgb_color border = ui_color(B_CONTROL_BORDER_COLOR);

	// The default button wears a dark outer ring; every button keeps the
	// same face inside it, so making one default moves nothing.
	if (fDefault) {
		SetHighColor(tint_color(panel, B_DARKEN_4_TINT));
		StrokeRoundRect(bounds, kRadius + 1, kRadius + 1);
		StrokeRoundRect(bounds.InsetByCopy(1, 1), kRadius, kRadius);
	}

	BRect face = bounds.InsetByCopy(2, 2);
	rgb_color fill;
	if (!IsEnabled())
		fill = tint_color(panel, B_LIGHTEN_1_TINT);
	else if (IsPressed())
		fill = tint_color(panel, B_DARKEN_2_TINT);
	else
		fill = tint_color(panel, B_LIGHTEN_2_TINT);
	SetHighColor(fill);
	FillRoundRect(face, kRadius, kRadius);
	SetHighColor(IsEnabled() ? border : tint_color(border, B_LIGHTEN_1_TINT));
	StrokeRoundRect(face, kRadius, kRadius);

	if (IsFocus() && IsEnabled()) {
		SetHighColor(ui_color(B_NAVIGATION_BASE_COLOR));
		StrokeRoundRect(face.InsetByCopy(1, 1), kRadius, kRadius);
	}

	if (Label() == NULL)
		return;
	font_height height;
	float textHeight = LabelHeight(this, &height);
	float x = floorf((bounds.Width() + 1 - StringWidth(Label())) / 2);
	// y is the baseline. With a bounds height of 25, a text height of 13 and an ascent of 9.5 it
	// is floor(6.5 + 9.5) = 16.
	float y = floorf((bounds.Height() + 1 - textHeight) / 2 + height.ascent);
	SetLowColor(fill);
	SetHighColor(IsEnabled()
			? ui_color(B_CONTROL_TEXT_COLOR)
			: tint_color(ui_color(B_CONTROL_TEXT_COLOR), B_LIGHTEN_1_TINT));
	DrawString(Label(), BPoint(x, y));
}


void
BButton::MouseDown(BPoint where)
{
	if (!IsEnabled())
		return;
	BeginPress(where);
}


void
BButton::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!TrackPress(where))
		BControl::MouseMoved(where, transit, dragMessage);
}


void
BButton::MouseUp(BPoint where)
{
	// False if no press began here, the pointer was released outside, or the button was disabled
	// meanwhile.
	if (EndPress(where))
		Invoke();
}


void
BButton::KeyDown(const char* bytes, int32 numBytes)
{
	// Enter works on a focused button even if it is not the default.
	if (numBytes == 1 && (bytes[0] == B_SPACE || bytes[0] == B_ENTER)
		&& IsEnabled()) {
		Invoke();
		return;
	}
	BControl::KeyDown(bytes, numBytes);
}


void
BButton::AttachedToWindow()
{
	BControl::AttachedToWindow();
	if (fDefault && Window()->DefaultButton() != this)
		Window()->SetDefaultButton(this);
}


void
BButton::GetPreferredSize(float* width, float* height)
{
	font_height fontHeight;
	float textHeight = LabelHeight(this, &fontHeight);
	float labelWidth = Label() != NULL ? StringWidth(Label()) : 0;
	if (width != NULL)
		*width = std::max(kMinimumWidth, ceilf(labelWidth) + 2 * kLabelPadding);
	// The last 4 pixels are the two that Draw() keeps free around the face at top and bottom. Text
	// 13 high gives 13 + 8 + 4 = 25.
	if (height != NULL)
		*height = textHeight + 2 * kVerticalPadding + 4;
}


void
BButton::SetLabel(const char* label)
{
	BControl::SetLabel(label);
}


status_t
BButton::Invoke(BMessage* message)
{
	// Enter reaches a disabled default button too; it stays silent.
	if (!IsEnabled())
		return B_NOT_ALLOWED;
	return BControl::Invoke(message);
}
