/*
 * Computes the geometry of a scroll bar, hit-tests it and paints it, but does not hold the scroll
 * position: callers pass the value in. SetFrame and SetProportion supply the state the rest is
 * derived from, so both come before hit-testing or drawing. TrackBounds and ThumbLength are the
 * common base, which keeps what is drawn and what is hit in agreement.
 */
#include "ListScrollBar.h"

#include <View.h>

#include <algorithm>
#include <cmath>

const float ListScrollBar::kThickness = 14;

namespace {

// Keeps the thumb large enough to grab when the content is very long.
const float kMinThumbLength = 16;

}


ListScrollBar::ListScrollBar(orientation direction) :
	fDirection(direction),
	fContent(0),
	fVisible(0)
{
}


void
ListScrollBar::SetFrame(BRect frame)
{
	fFrame = frame;
}


void
ListScrollBar::SetProportion(double contentLength, double visibleLength)
{
	fContent = std::max(0.0, contentLength);
	fVisible = std::max(0.0, visibleLength);
}


double
ListScrollBar::Maximum() const
{
	return std::max(0.0, fContent - fVisible);
}


// Rect edges are inclusive, hence the + 1. A bar 100 pixels long has arrows of 14 and a track of
// 72; one of 20 has arrows of 10 and no track.
void
ListScrollBar::TrackBounds(float* start, float* length) const
{
	// The arrows are squares at the two ends; on a bar too short for them
	// and a track they share what there is.
	float total = fDirection == B_VERTICAL ? fFrame.Height() + 1
										   : fFrame.Width() + 1;
	float arrow = std::min(kThickness, std::floor(total / 2));
	*start = (fDirection == B_VERTICAL ? fFrame.top : fFrame.left) + arrow;
	*length = std::max(0.0f, total - 2 * arrow);
}


// With 100 of 1000 pixels in view on a track of 72, the share is 7.2, raised to the minimum of 16.
// The track's own length is the upper limit, and content that fits fills it.
float
ListScrollBar::ThumbLength() const
{
	float start;
	float length;
	TrackBounds(&start, &length);
	if (fContent <= fVisible || fContent <= 0)
		return length;
	float thumb = static_cast<float>(length * fVisible / fContent);
	return std::min(length, std::max(kMinThumbLength, std::round(thumb)));
}


// The value is spread over the track the thumb leaves free. In that example Maximum() is 900, so
// value 450 puts the thumb at (72 - 16) * 0.5 = 28 pixels into the track.
BRect
ListScrollBar::ThumbRect(double value) const
{
	float start;
	float length;
	TrackBounds(&start, &length);
	float thumb = ThumbLength();
	double maximum = Maximum();
	float offset = maximum > 0 ? static_cast<float>(std::round((length - thumb)
					   * std::clamp(value / maximum, 0.0, 1.0)))
							   : 0;
	if (fDirection == B_VERTICAL) {
		return BRect(fFrame.left, start + offset, fFrame.right,
			start + offset + thumb - 1);
	}
	return BRect(start + offset, fFrame.top, start + offset + thumb - 1,
		fFrame.bottom);
}


// The inverse of ThumbRect: 28 pixels into the track gives 28 / 56 * 900 = 450. Positions beyond
// the ends are clamped.
double
ListScrollBar::ValueForThumbAt(float position) const
{
	float start;
	float length;
	TrackBounds(&start, &length);
	float free = length - ThumbLength();
	// A thumb that fills the track has nowhere to move, and dividing by its free length would
	// fail.
	if (free <= 0)
		return 0;
	double share = std::clamp((position - start) / free, 0.0f, 1.0f);
	return share * Maximum();
}


float
ListScrollBar::Along(BPoint where) const
{
	return fDirection == B_VERTICAL ? where.y : where.x;
}


ListScrollBar::Part
ListScrollBar::PartAt(BPoint where, double value) const
{
	if (!fFrame.Contains(where))
		return kNoPart;
	float start;
	float length;
	TrackBounds(&start, &length);
	float position = Along(where);
	if (position < start)
		return kDecrementArrow;
	if (position >= start + length)
		return kIncrementArrow;
	// The arrows are still reported when there is nothing to scroll; the track and thumb are not.
	if (Maximum() <= 0)
		return kNoPart;
	BRect thumb = ThumbRect(value);
	float thumbStart = fDirection == B_VERTICAL ? thumb.top : thumb.left;
	float thumbEnd = fDirection == B_VERTICAL ? thumb.bottom : thumb.right;
	if (position < thumbStart)
		return kTrackBefore;
	if (position > thumbEnd)
		return kTrackAfter;
	return kThumb;
}


void
ListScrollBar::DrawArrow(BView* view, BRect rect, bool decrement,
	bool pressed) const
{
	rgb_color base = ui_color(B_PANEL_BACKGROUND_COLOR);
	view->SetHighColor(pressed ? tint_color(base, B_DARKEN_2_TINT) : base);
	view->FillRect(rect);
	view->SetHighColor(tint_color(base, B_DARKEN_2_TINT));
	view->StrokeRect(rect);

	float cx = std::floor((rect.left + rect.right) / 2) + 0.5f;
	float cy = std::floor((rect.top + rect.bottom) / 2) + 0.5f;
	float s = std::max(2.0f,
		std::floor(std::min(rect.Width(), rect.Height()) / 4));
	// The arrow is paler when there is nothing to scroll.
	view->SetHighColor(
		tint_color(base, Maximum() > 0 ? B_DARKEN_MAX_TINT : B_DARKEN_2_TINT));
	if (fDirection == B_VERTICAL) {
		// The tip lies on the side the arrow points to: up for decrement, down for increment.
		float tip = decrement ? cy - s / 2 : cy + s / 2;
		float back = decrement ? cy + s / 2 : cy - s / 2;
		view->FillTriangle(BPoint(cx, tip), BPoint(cx - s, back),
			BPoint(cx + s, back));
	} else {
		float tip = decrement ? cx - s / 2 : cx + s / 2;
		float back = decrement ? cx + s / 2 : cx - s / 2;
		view->FillTriangle(BPoint(tip, cy), BPoint(back, cy - s),
			BPoint(back, cy + s));
	}
}


void
ListScrollBar::Draw(BView* view, double value, Part pressed) const
{
	if (!fFrame.IsValid())
		return;
	rgb_color base = ui_color(B_PANEL_BACKGROUND_COLOR);
	view->SetHighColor(tint_color(base, B_DARKEN_1_TINT));
	view->FillRect(fFrame);

	float start;
	float length;
	TrackBounds(&start, &length);
	BRect before;
	BRect after;
	if (fDirection == B_VERTICAL) {
		before = BRect(fFrame.left, fFrame.top, fFrame.right, start - 1);
		after = BRect(fFrame.left, start + length, fFrame.right, fFrame.bottom);
	} else {
		before = BRect(fFrame.left, fFrame.top, start - 1, fFrame.bottom);
		after = BRect(start + length, fFrame.top, fFrame.right, fFrame.bottom);
	}
	// On a bar of one pixel the arrows have no length, which makes their rects invalid.
	if (before.IsValid())
		DrawArrow(view, before, true, pressed == kDecrementArrow);
	if (after.IsValid())
		DrawArrow(view, after, false, pressed == kIncrementArrow);

	if (Maximum() <= 0 || length <= 0)
		return;
	BRect thumb = ThumbRect(value);
	view->SetHighColor(
		pressed == kThumb ? tint_color(base, B_DARKEN_1_TINT) : base);
	view->FillRect(thumb);
	view->SetHighColor(tint_color(base, B_DARKEN_3_TINT));
	view->StrokeRect(thumb);
}
