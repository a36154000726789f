/*
 * Draws a bar along the view's bottom edge and a line of text above it. Update, SetTo and the text
 * setters end in ChangeValue and ChangeText, which compare before they store and invalidate just
 * the bar or the text line. FilledWidth turns a value into whole pixels both for Draw and for that
 * comparison, so a change too small to move a pixel asks for no redraw. The value stays within 0
 * and fMax, and fMax is never negative.
 */
#include <StatusBar.h>

#include <AppDefs.h>
#include <Message.h>

#include <algorithm>
#include <cmath>

namespace {

const float kDefaultBarHeight = 16;
const float kDefaultMax = 100;
// Between the text line and the bar.
const float kTextGap = 3;


// The space goes in only between two parts that are not empty: "Copy" and "3 of 9" give "Copy 3 of
// 9", while "Copy" alone gets no trailing space.
BString
Joined(const BString& first, const BString& second)
{
	BString joined(first);
	if (first.Length() > 0 && second.Length() > 0)
		joined << " ";
	joined << second;
	return joined;
}

}


BStatusBar::BStatusBar(BRect frame, const char* name, const char* label,
	const char* trailingLabel) :
	BView(frame, name, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP, B_WILL_DRAW),
	fLabel(label != NULL ? label : ""),
	fTrailingLabel(trailingLabel != NULL ? trailingLabel : ""),
	fValue(0),
	fMax(kDefaultMax),
	fBarHeight(kDefaultBarHeight),
	fBarColor(make_color(50, 150, 255))
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
}


BStatusBar::~BStatusBar()
{
}


void
BStatusBar::AttachedToWindow()
{
	BView::AttachedToWindow();
	// Takes the colour of the panel it is placed on.
	if (Parent() != NULL)
		SetViewColor(Parent()->ViewColor());
	SetLowColor(ViewColor());
}


void
BStatusBar::Draw(BRect)
{
	BRect bar = BarFrame();
	SetHighColor(ui_color(B_CONTROL_BORDER_COLOR));
	StrokeRect(bar);

	BRect inside = bar.InsetByCopy(1, 1);
	if (inside.IsValid()) {
		int32 filled = FilledWidth(fValue);
		if (filled > 0) {
			SetHighColor(fBarColor);
			// Rectangles include their right edge, hence the -1: with left at 1 and 10 filled
			// pixels this covers 1 to 10, and the empty part below starts at 11.
			FillRect(BRect(inside.left, inside.top, inside.left + filled - 1,
				inside.bottom));
		}
		if (inside.left + filled <= inside.right) {
			SetHighColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
			FillRect(BRect(inside.left + filled, inside.top, inside.right,
				inside.bottom));
		}
	}

	BString leading = Joined(fLabel, fText);
	BString trailing = Joined(fTrailingText, fTrailingLabel);
	if (leading.Length() == 0 && trailing.Length() == 0)
		return;
	BRect text = TextFrame();
	// A view too low for a line above the bar shows the bar alone.
	if (!text.IsValid())
		return;
	font_height height;
	GetFontHeight(&height);
	float baseline = floorf(text.bottom - height.descent);
	PushState();
	// Keeps long text off the bar and inside the view. Where the two texts meet, the trailing one
	// is drawn over the leading one.
	ClipToRect(text);
	SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
	SetLowColor(ViewColor());
	if (leading.Length() > 0)
		DrawString(leading.String(), BPoint(text.left, baseline));
	if (trailing.Length() > 0) {
		float width = StringWidth(trailing.String());
		DrawString(trailing.String(),
			BPoint(floorf(text.right + 1 - width), baseline));
	}
	PopState();
}


void
BStatusBar::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_UPDATE_STATUS_BAR:
		{
			// These defaults make missing fields harmless: a delta of 0 keeps the value, and a
			// NULL text keeps that text.
			float delta = 0;
			message->FindFloat("delta", &delta);
			const char* text = NULL;
			const char* trailingText = NULL;
			message->FindString("text", &text);
			message->FindString("trailing_text", &trailingText);
			Update(delta, text, trailingText);
			break;
		}

		case B_RESET_STATUS_BAR:
		{
			const char* label = NULL;
			const char* trailingLabel = NULL;
			message->FindString("label", &label);
			message->FindString("trailing_label", &trailingLabel);
			// Here a missing label clears the one shown, because Reset takes NULL as empty, unlike
			// Update.
			Reset(label, trailingLabel);
			break;
		}

		default:
			BView::MessageReceived(message);
			break;
	}
}


void
BStatusBar::GetPreferredSize(float* width, float* height)
{
	if (width != NULL)
		*width = Bounds().Width();
	// A view's height is one less than its rows of pixels: a text line of 15, the gap of 3 and a
	// bar of 16 make 34 rows, so 33.
	if (height != NULL)
		*height = TextLineHeight() + kTextGap + fBarHeight - 1;
}


void
BStatusBar::SetBarColor(rgb_color color)
{
	fBarColor = color;
	Invalidate(BarFrame());
}


rgb_color
BStatusBar::BarColor() const
{
	return fBarColor;
}


void
BStatusBar::SetBarHeight(float height)
{
	// Three rows are the least that leave one between the two border lines.
	height = std::max(3.0f, floorf(height));
	if (height == fBarHeight)
		return;
	fBarHeight = height;
	Invalidate();
}


float
BStatusBar::BarHeight() const
{
	return fBarHeight;
}


void
BStatusBar::SetText(const char* text)
{
	ChangeText(&fText, text != NULL ? text : "");
}


const char*
BStatusBar::Text() const
{
	return fText.String();
}


void
BStatusBar::SetTrailingText(const char* text)
{
	ChangeText(&fTrailingText, text != NULL ? text : "");
}


const char*
BStatusBar::TrailingText() const
{
	return fTrailingText.String();
}


const char*
BStatusBar::Label() const
{
	return fLabel.String();
}


const char*
BStatusBar::TrailingLabel() const
{
	return fTrailingLabel.String();
}


void
BStatusBar::SetMaxValue(float max)
{
	if (max != max)
		return;
	max = std::max(max, 0.0f);
	if (max == fMax)
		return;
	// Measured before fMax changes, since FilledWidth divides by it. A value of 50 fills half the
	// bar at a maximum of 100 and a quarter at 200.
	int32 before = FilledWidth(fValue);
	fMax = max;
	fValue = std::min(fValue, fMax);
	if (FilledWidth(fValue) != before)
		Invalidate(BarFrame());
}


float
BStatusBar::MaxValue() const
{
	return fMax;
}


float
BStatusBar::CurrentValue() const
{
	return fValue;
}


void
BStatusBar::Update(float delta, const char* text, const char* trailingText)
{
	Change(fValue + delta, text, trailingText);
}


void
BStatusBar::SetTo(float value, const char* text, const char* trailingText)
{
	Change(value, text, trailingText);
}


// Goes past the comparisons and redraws the whole view. The bar's colour and height stay as they
// were set.
void
BStatusBar::Reset(const char* label, const char* trailingLabel)
{
	fLabel = label != NULL ? label : "";
	fTrailingLabel = trailingLabel != NULL ? trailingLabel : "";
	fText = "";
	fTrailingText = "";
	fValue = 0;
	fMax = kDefaultMax;
	Invalidate();
}


BRect
BStatusBar::BarFrame() const
{
	BRect bounds = Bounds();
	// With a bottom of 33 and a bar height of 16 the top is 18, which makes 16 rows with both
	// edges. A bar taller than the view starts at the view's top.
	return BRect(bounds.left,
		std::max(bounds.top, bounds.bottom - fBarHeight + 1), bounds.right,
		bounds.bottom);
}


BRect
BStatusBar::TextFrame() const
{
	BRect bounds = Bounds();
	return BRect(bounds.left, bounds.top, bounds.right,
		BarFrame().top - kTextGap);
}


float
BStatusBar::TextLineHeight() const
{
	font_height height;
	GetFontHeight(&height);
	return ceilf(height.ascent + height.descent);
}


int32
BStatusBar::FilledWidth(float value) const
{
	// A bar from 0 to 101 is 102 pixels wide and its Width() is 101, so 100 remain inside the
	// border. Rounding down then keeps a value of 99.9 out of 100 at 99 pixels.
	float inner = BarFrame().Width() - 1;
	// Also keeps a maximum of 0 from being divided by.
	if (!(fMax > 0) || inner <= 0)
		return 0;
	float filled = floorf(inner * value / fMax);
	return static_cast<int32>(std::clamp(filled, 0.0f, inner));
}


// NULL keeps a text here, while SetText and SetTrailingText turn it into an empty one before
// ChangeText.
void
BStatusBar::Change(float value, const char* text, const char* trailingText)
{
	ChangeValue(value);
	if (text != NULL)
		ChangeText(&fText, text);
	if (trailingText != NULL)
		ChangeText(&fTrailingText, trailingText);
}


void
BStatusBar::ChangeValue(float value)
{
	// NaN leaves the value as it was.
	if (value != value)
		return;
	value = std::clamp(value, 0.0f, fMax);
	int32 before = FilledWidth(fValue);
	fValue = value;
	if (FilledWidth(fValue) != before)
		Invalidate(BarFrame());
}


void
BStatusBar::ChangeText(BString* which, const char* text)
{
	if (*which == text)
		return;
	*which = text;
	Invalidate(TextFrame());
}
