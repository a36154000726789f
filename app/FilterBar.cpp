/*
 * Shows a filter field with room beside it for the reason an expression was refused. The stored
 * error text drives the rest: SetError keeps it and asks for a redraw, Draw writes it,
 * DrawAfterChildren frames the field, and DescribeBar adds it to a report. An empty error means
 * there is nothing to show.
 */
#include "app/FilterBar.h"

#include "app/AppMessages.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <ReportChannel.h>
#include <TextControl.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {

const float kInset = 4;
// Room for an expression with two addresses; the message takes the rest.
const float kFieldWidth = 330;
const rgb_color kErrorColor = {200, 0, 0, 255};


float
FieldHeight()
{
	font_height height;
	be_plain_font->GetHeight(&height);
	// Three pixels above and below the text and two more: a 12 pixel line gives a 20 pixel field
	// and, with both insets, a bar of 28.
	return ceilf(height.ascent + height.descent + height.leading) + 2 * 3 + 2;
}


// Escape belongs to the filter, not to the text being edited.
class FilterField : public BTextControl {
public:
	FilterField(BRect frame) :
		BTextControl(frame, "filter", "Filter:", "", new BMessage(FILTER_APPLY),
			B_FOLLOW_LEFT | B_FOLLOW_TOP)
	{
	}

	virtual void KeyDown(const char* bytes, int32 numBytes)
	{
		// Returning here keeps the key from the text control.
		if (numBytes == 1 && bytes[0] == B_ESCAPE && Window() != NULL) {
			Window()->PostMessage(FILTER_CLEAR);
			return;
		}
		BTextControl::KeyDown(bytes, numBytes);
	}
};


// An end-to-end run reads whether an expression was refused.
void
DescribeBar(BView* view, std::string* state)
{
	FilterBar* bar = dynamic_cast<FilterBar*>(view);
	if (bar == NULL || bar->Error()[0] == '\0')
		return;
	if (!state->empty())
		*state += ' ';
	*state += "refused: ";
	*state += bar->Error();
}


// Registers the describer during static initialisation; the comma expression only supplies a value
// to store.
const bool kDescribed = (ReportChannel::AddDescriber(DescribeBar), true);

}


FilterBar::FilterBar(BRect frame) :
	BView(frame, "filterbar", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_FRAME_EVENTS)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	// BRect edges are inclusive, hence the - 1 on the height.
	BRect field(kInset, kInset, kInset + kFieldWidth,
		kInset + FieldHeight() - 1);
	fField = new FilterField(field);
	fField->SetDivider(StringWidth("Filter:") + 8);
	AddChild(fField);
}


float
FilterBar::Height()
{
	return FieldHeight() + 2 * kInset;
}


const char*
FilterBar::Text() const
{
	return fField->Text();
}


void
FilterBar::SetText(const char* text)
{
	fField->SetText(text);
}


void
FilterBar::SetError(const char* message)
{
	// NULL becomes "", so both clear the error, and setting the same text again costs no redraw.
	BString error(message != NULL ? message : "");
	if (error == fError)
		return;
	fError = error;
	Invalidate();
}


void
FilterBar::Edit()
{
	fField->MakeFocus(true);
	fField->SelectAll();
}


BRect
FilterBar::MessageFrame() const
{
	BRect bounds = Bounds();
	BRect field = fField->Frame();
	// On a narrow bar the right edge falls left of the left one; Draw tests for that invalid
	// rectangle and writes nothing.
	return BRect(field.right + 2 * kInset, field.top, bounds.right - kInset,
		field.bottom);
}


void
FilterBar::Draw(BRect)
{
	BRect bounds = Bounds();
	SetHighColor(ui_color(B_CONTROL_BORDER_COLOR));
	StrokeLine(BPoint(bounds.left, bounds.bottom),
		BPoint(bounds.right, bounds.bottom));
	if (fError.Length() == 0)
		return;

	BRect area = MessageFrame();
	if (!area.IsValid())
		return;
	// A copy is shortened, so Error() still gives the whole message and a wider bar can show more
	// of it.
	BString text(fError);
	TruncateString(&text, B_TRUNCATE_END, area.Width());
	font_height height;
	GetFontHeight(&height);
	float baseline = floorf(
		(area.top + area.bottom + height.ascent - height.descent) / 2);
	SetHighColor(kErrorColor);
	DrawString(text.String(), BPoint(area.left, baseline));
}


// Over the field's own frame, so a refused expression reads as refused.
void
FilterBar::DrawAfterChildren(BRect)
{
	if (fError.Length() == 0)
		return;
	BRect field = fField->Frame();
	// The field's frame includes its label; starting at the divider frames the text part alone.
	float left = field.left + fField->Divider();
	SetHighColor(kErrorColor);
	SetPenSize(2);
	StrokeRect(
		BRect(left - 1, field.top - 1, field.right + 1, field.bottom + 1));
	SetPenSize(1);
}


void
FilterBar::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	// The message is cut to the bar's width, so a new width needs all of it drawn again.
	Invalidate();
}
