/*
 * Draws one line of text centred vertically in the view, elided to its width. SetText and
 * SetTextColor only store values and invalidate; Draw does the eliding and keeps the result until
 * the text or width changes.
 */
#include <PanelLabel.h>

#include <String.h>

#include <cmath>


PanelLabel::PanelLabel(BRect frame, const char* name, uint32 truncation,
	uint32 resizingMode) :
	BView(frame, name, resizingMode, B_WILL_DRAW | B_FRAME_EVENTS),
	fShownWidth(-1),
	fTruncation(truncation),
	fTextColor(ui_color(B_PANEL_TEXT_COLOR))
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}


PanelLabel::~PanelLabel()
{
}


void
PanelLabel::SetText(const char* text)
{
	std::string newText = text != NULL ? text : "";
	if (newText == fText)
		return;
	fText = newText;
	// Marks the elided copy stale, so the next Draw cuts the new text even at an unchanged width.
	fShownWidth = -1;
	Invalidate();
}


const char*
PanelLabel::Text() const
{
	return fText.c_str();
}


void
PanelLabel::SetTextColor(rgb_color color)
{
	fTextColor = color;
	Invalidate();
}


void
PanelLabel::Draw(BRect)
{
	BRect bounds = Bounds();
	SetHighColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	FillRect(bounds);
	if (fText.empty())
		return;

	if (fShownWidth != bounds.Width()) {
		BString shown(fText.c_str());
		TruncateString(&shown, fTruncation, bounds.Width());
		fShown = shown.String();
		fShownWidth = bounds.Width();
	}
	font_height height;
	GetFontHeight(&height);
	// Centres ascent plus descent: bounds 0 to 19, ascent 9 and descent 3 give 12.5 + 0.5, so 13.
	float baseline = floorf(
		(bounds.top + bounds.bottom + height.ascent - height.descent) / 2
		+ 0.5f);
	SetHighColor(fTextColor);
	SetLowColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	DrawString(fShown.c_str(), BPoint(bounds.left, baseline));
}


void
PanelLabel::FrameResized(float, float)
{
	Invalidate();
}
