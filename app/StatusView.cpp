/*
 * Turns a snapshot of the capture's state into one line of text and paints it across the view.
 * SetStatus builds the line with Format and keeps it whole in fText. Draw paints from that text,
 * and the describer registered at load time reports it through Text().
 */
#include "app/StatusView.h"

#include <InterfaceDefs.h>
#include <ReportChannel.h>

#include <cmath>

namespace {

const float kInset = 3;
// A point below the list's text: the whole line fits the window's
// smallest width more often.
const float kFontSize = 9;
const char* const kSeparator = " \xC2\xB7 ";


// An end-to-end run reads what the bar says.
void
DescribeStatus(BView* view, std::string* state)
{
	StatusView* status = dynamic_cast<StatusView*>(view);
	if (status == NULL)
		return;
	if (!state->empty())
		*state += ' ';
	*state += status->Text();
}


// The constant exists for its initializer, which registers the describer during static
// initialization; the comma makes it true whatever the call returns.
const bool kDescribed = (ReportChannel::AddDescriber(DescribeStatus), true);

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
	SetFontSize(kFontSize);
}


float
StatusView::Height()
{
	BFont font(be_plain_font);
	font.SetSize(kFontSize);
	font_height height;
	font.GetHeight(&height);
	// The last 1 is the border line Draw strokes on top: a font measuring 10.5 gives 11 + 6 + 1 =
	// 18.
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
	// Early, so a narrow window still shows it.
	if (status.fPaused)
		text << kSeparator << "Following paused";
	text << kSeparator << status.fListed
		 << (status.fListed == 1 ? " frame" : " frames");
	if (status.fFiltered)
		text << kSeparator << status.fShown << " shown";
	// A file's line ends before this: one frame, filtered out, reads "1 frame", then "0 shown".
	if (status.fFromDevice) {
		text << kSeparator << "queue refused " << status.fRefused;
		if (status.fDroppedKnown)
			text << kSeparator << "driver dropped " << status.fDropped;
		else
			text << kSeparator << "driver keeps no drop count";
		text << kSeparator << status.fRate << " frames/s";
	}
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
	// Cut a copy, so a wider view can show the full text again.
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
	// The cut depends on the width, so the whole line is redrawn; B_FRAME_EVENTS makes this hook
	// run.
	Invalidate();
}
