#include "app/StatusView.h"

#include <InterfaceDefs.h>

#include <cmath>

namespace {

const float kInset = 3;
const char* const kSeparator = " \xC2\xB7 ";

}


CaptureStatus::CaptureStatus() :
	fCapturing(false),
	fFromDevice(false),
	fListed(0),
	fFiltered(false),
	fShown(0),
	fRefused(0),
	fDroppedKnown(false),
	fDropped(0),
	fRate(0),
	fPaused(false)
{
}


StatusView::StatusView(BRect frame) :
	BView(frame, "status", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_BOTTOM,
		B_WILL_DRAW | B_FRAME_EVENTS)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
}


float
StatusView::Height()
{
	font_height height;
	be_plain_font->GetHeight(&height);
	return ceilf(height.ascent + height.descent + height.leading) + 2 * kInset
		+ 1;
}


BString
StatusView::Format(const CaptureStatus& status)
{
	BString text;
	if (status.fSource.Length() == 0)
		text << "No capture";
	else
		text << status.fSource;
	if (status.fCapturing)
		text << kSeparator << "capturing";
	text << kSeparator << status.fListed
		 << (status.fListed == 1 ? " frame" : " frames");
	if (status.fFiltered)
		text << kSeparator << status.fShown << " shown";
	if (status.fFromDevice) {
		text << kSeparator << status.fRefused << " refused by the window";
		if (status.fDroppedKnown)
			text << kSeparator << status.fDropped << " dropped by the driver";
		else
			text << kSeparator << "driver drops not counted";
		text << kSeparator << status.fRate << " frames/s";
	}
	if (status.fPaused)
		text << kSeparator << "Following paused";
	return text;
}


void
StatusView::SetStatus(const CaptureStatus& status)
{
	BString text = Format(status);
	if (text == fText)
		return;
	fText = text;
	Invalidate();
}


void
StatusView::Draw(BRect)
{
	BRect bounds = Bounds();
	SetHighColor(ui_color(B_CONTROL_BORDER_COLOR));
	StrokeLine(BPoint(bounds.left, bounds.top),
		BPoint(bounds.right, bounds.top));
	BString text(fText);
	TruncateString(&text, B_TRUNCATE_END, bounds.Width() - 2 * kInset);
	font_height height;
	GetFontHeight(&height);
	SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
	DrawString(text.String(),
		BPoint(bounds.left + kInset + 2,
			bounds.top + 1 + kInset + ceilf(height.ascent)));
}


void
StatusView::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	Invalidate();
}
