/*
 * Draws a border along the edges of a view, with an optional label set into its top line.
 * InnerFrame() works out the room left for children from the same border style and font metrics
 * that Draw() uses, so the two must change together.
 */
#include <Box.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

const float kLabelInset = 8;

}


BBox::BBox(BRect frame, const char* name, uint32 resizingMode, uint32 flags,
	border_style border) :
	BView(frame, name, resizingMode, flags),
	fLabel(NULL),
	fBorder(border)
{
	SetViewColor(ui_color(B_PANEL_BACKGROUND_COLOR));
	SetLowColor(ViewColor());
}


BBox::~BBox()
{
	free(fLabel);
}


void
BBox::SetBorder(border_style border)
{
	if (border == fBorder)
		return;
	fBorder = border;
	Invalidate();
}


border_style
BBox::Border() const
{
	return fBorder;
}


void
BBox::SetLabel(const char* label)
{
	free(fLabel);
	fLabel = label != NULL ? strdup(label) : NULL;
	Invalidate();
}


const char*
BBox::Label() const
{
	return fLabel;
}


BRect
BBox::InnerFrame()
{
	BRect frame = Bounds();
	float inset = fBorder == B_FANCY_BORDER ? 2
		: fBorder == B_PLAIN_BORDER         ? 1
											: 0;
	frame.InsetBy(inset, inset);
	if (fLabel != NULL) {
		font_height height;
		GetFontHeight(&height);
		// The label's full height replaces the border inset at the top. An ascent of 9.5 and a
		// descent of 2.8 give 12.3, rounded up to 13.
		frame.top = Bounds().top + ceilf(height.ascent + height.descent);
	}
	return frame;
}


void
BBox::Draw(BRect)
{
	BRect frame = Bounds();
	font_height height;
	GetFontHeight(&height);
	// Lowers the top line to the middle of the label: 12.3 / 2 floors to 6.
	if (fLabel != NULL)
		frame.top += floorf((height.ascent + height.descent) / 2);

	rgb_color panel = ViewColor();
	switch (fBorder) {
		case B_FANCY_BORDER:
		{
			// An etched groove: a shadow line with a shine line beside it.
			rgb_color shadow = tint_color(panel, B_DARKEN_2_TINT);
			rgb_color shine = tint_color(panel, B_LIGHTEN_2_TINT);
			// One pixel short at the right and bottom, so the shine line, shifted by one, still
			// fits in the frame.
			BRect outer = frame;
			outer.right -= 1;
			outer.bottom -= 1;
			SetHighColor(shadow);
			StrokeRect(outer);
			SetHighColor(shine);
			StrokeRect(outer.OffsetByCopy(1, 1));
			break;
		}
		case B_PLAIN_BORDER:
			SetHighColor(tint_color(panel, B_DARKEN_2_TINT));
			StrokeRect(frame);
			break;
		case B_NO_BORDER:
			break;
	}

	if (fLabel != NULL) {
		float width = StringWidth(fLabel);
		// Painted after the border to interrupt its line behind the label, with two pixels to
		// spare on either side.
		BRect behind(kLabelInset - 2, Bounds().top, kLabelInset + width + 2,
			Bounds().top + ceilf(height.ascent + height.descent));
		SetHighColor(panel);
		FillRect(behind);
		SetHighColor(ui_color(B_PANEL_TEXT_COLOR));
		SetLowColor(panel);
		DrawString(fLabel, BPoint(kLabelInset, Bounds().top + height.ascent));
	}
}


void
BBox::AttachedToWindow()
{
	BView::AttachedToWindow();
}


void
BBox::FrameResized(float newWidth, float newHeight)
{
	// The border runs along the edges, so every edge moved.
	Invalidate();
	BView::FrameResized(newWidth, newHeight);
}
