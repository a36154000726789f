/*
 * Keeps a list's scroll offsets and drives its two scroll bars. Wheel, arrow, track and thumb
 * input all end in ScrollTo, which clamps to the bars' maxima and asks for redrawing. Those maxima
 * come from UpdateBars, so it has to run after the content or frames change and before scrolling
 * relies on them. A press remembers which bar it hit, and Repeat, MouseMoved and Draw go by that.
 */
#include "ListScroller.h"

#include "ColumnListData.h"
#include "ListFrames.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <View.h>

#include <algorithm>
#include <cmath>

namespace {

// Rows a wheel notch scrolls.
const int32 kWheelRows = 3;
// Pixels an arrow of the horizontal bar scrolls.
const float kHorizontalStep = 16;

}


ListScroller::ListScroller(ColumnListData& list, bool showHorizontal) :
	fList(list),
	fShowHorizontal(showHorizontal),
	fX(0),
	fY(0),
	fVerticalBar(B_VERTICAL),
	fHorizontalBar(B_HORIZONTAL),
	fPress(kMsgScrollRepeat),
	fTrackedVertical(true)
{
}


ListScroller::~ListScroller()
{
}


double
ListScroller::LineHeight() const
{
	const RowList& rows = fList.Rows();
	// An empty list or a first row without height falls back to 16, so a scroll step is never
	// zero.
	double height = rows.Count() > 0 ? rows.HeightOf(0) : 16;
	return height > 0 ? height : 16;
}


void
ListScroller::UpdateBars(const ListFrames& frames)
{
	UpdateBar(true, frames);
	UpdateBar(false, frames);
}


void
ListScroller::UpdateBar(bool vertical, const ListFrames& frames)
{
	ListScrollBar& bar = Bar(vertical);
	double& offset = vertical ? fY : fX;
	BRect frame = vertical ? frames.vertical : frames.horizontal;
	double content = vertical ? fList.Rows().TotalHeight()
							  : fList.Columns().Width();
	double visible = vertical ? frames.data.Height() + 1
							  : frames.data.Width() + 1;
	bool attached = fList.View()->Window() != nullptr
		&& (vertical || fShowHorizontal);

	// The old look has to be read before SetFrame and SetProportion change the bar, for the
	// comparison below.
	BRect oldThumb;
	bool oldActive = false;
	BRect oldFrame = bar.Frame();
	if (attached) {
		oldThumb = bar.ThumbRect(offset);
		oldActive = bar.Maximum() > 0;
	}
	bar.SetFrame(frame);
	// Done even for a bar that is not shown, since ScrollTo clamps to its maximum.
	bar.SetProportion(content, std::max(0.0, visible));
	// Pulls the offset back when the content shrinks: at 500 with a new maximum of 300 it becomes
	// 300.
	double clamped = std::clamp(offset, 0.0, bar.Maximum());
	if (clamped != offset) {
		offset = clamped;
		if (vertical)
			fList.InvalidateData();
		else
			fList.InvalidateAll();
	}
	// A bar is drawn again only when its look changed: one more row among
	// a million moves no thumb.
	if (!attached
		|| (oldFrame == frame && oldActive == (bar.Maximum() > 0)
			&& oldThumb == bar.ThumbRect(offset))) {
		return;
	}
	fList.InvalidateBar(vertical);
}


void
ListScroller::ScrollTo(double x, double y)
{
	// A NaN or infinite coordinate leaves that axis where it is; clamping would let NaN through.
	if (!std::isfinite(x))
		x = fX;
	if (!std::isfinite(y))
		y = fY;
	x = std::clamp(x, 0.0, fHorizontalBar.Maximum());
	y = std::clamp(y, 0.0, fVerticalBar.Maximum());
	if (x == fX && y == fY)
		return;
	if (x != fX)
		fList.InvalidateAll();
	else {
		fList.InvalidateData();
		fList.InvalidateBar(true);
	}
	fX = x;
	fY = y;
}


void
ListScroller::ScrollToIndex(int32 index, const ListFrames& frames)
{
	const RowList& rows = fList.Rows();
	if (index < 0 || index >= rows.Count())
		return;
	double visible = std::max(0.0f, frames.data.Height() + 1);
	double top = rows.Top(index);
	double bottom = top + rows.HeightOf(index);
	double y = fY;
	// Moves no further than needed. With 100 visible from 100, a row from 250 to 270 gives
	// min(250, 170) = 170; one from 250 to 400 is taller than the view and gives min(250, 300) =
	// 250, showing its top.
	if (top < y)
		y = top;
	else if (bottom > y + visible)
		y = std::min(top, bottom - visible);
	ScrollTo(fX, y);
}


void
ListScroller::ToTop()
{
	// Changes only the offset; unlike ScrollTo it asks for no redraw.
	fY = 0;
}


void
ListScroller::Wheel(float deltaX, float deltaY)
{
	double step = LineHeight() * kWheelRows;
	ScrollTo(fX + deltaX * step, fY + deltaY * step);
}


ListScroller::Press
ListScroller::MouseDown(BPoint where)
{
	for (int32 which = 0; which < 2; which++) {
		bool vertical = which == 0;
		if (!vertical && !fShowHorizontal)
			continue;
		ListScrollBar& bar = Bar(vertical);
		double value = vertical ? fY : fX;
		ListScrollBar::Part part = fPress.Begin(bar, where, value,
			fList.View());
		if (part == ListScrollBar::kNoPart) {
			// A press on the bar that hits no part is still consumed, so it does not reach what
			// lies elsewhere in the list.
			if (bar.Frame().Contains(where))
				return kTaken;
			continue;
		}
		// Has to be set before Step, which picks its bar and offset by it.
		fTrackedVertical = vertical;
		fList.View()->Invalidate(bar.Frame());
		if (part != ListScrollBar::kThumb)
			Step(part);
		return kTracking;
	}
	return kMissed;
}


void
ListScroller::Step(ListScrollBar::Part part)
{
	bool vertical = fTrackedVertical;
	ListScrollBar& bar = Bar(vertical);
	double value = vertical ? fY : fX;
	double step = vertical ? LineHeight() : kHorizontalStep;
	// A page keeps one line of the old view: 200 visible with lines of 20 moves 180. In a very
	// small view it is still at least one step.
	double page = std::max(step, bar.Visible() - step);
	double target = value;
	switch (part) {
		case ListScrollBar::kDecrementArrow:
			target -= step;
			break;
		case ListScrollBar::kIncrementArrow:
			target += step;
			break;
		case ListScrollBar::kTrackBefore:
			target -= page;
			break;
		case ListScrollBar::kTrackAfter:
			target += page;
			break;
		default:
			break;
	}
	if (vertical)
		ScrollTo(fX, target);
	else
		ScrollTo(target, fY);
}


void
ListScroller::Repeat(int32 serial)
{
	double value = fTrackedVertical ? fY : fX;
	// The current offset is passed anew each time, as earlier repeats have moved the bar under the
	// mouse.
	if (fPress.Repeats(serial, Bar(fTrackedVertical), value))
		Step(fPress.Pressed());
}


void
ListScroller::MouseMoved(BPoint where)
{
	fPress.Moved(where);
	if (!fPress.TracksThumb())
		return;
	double value = fPress.ThumbValue(Bar(fTrackedVertical), where);
	if (fTrackedVertical)
		ScrollTo(fX, value);
	else
		ScrollTo(value, fY);
}


void
ListScroller::MouseUp()
{
	BView* view = fList.View();
	// Asked before End, while the press still tells whether a thumb was held.
	if (fPress.TracksThumb() && !fTrackedVertical)
		view->Invalidate(fHorizontalBar.Frame());
	else {
		view->Invalidate(fVerticalBar.Frame());
		if (fShowHorizontal)
			view->Invalidate(fHorizontalBar.Frame());
	}
	fPress.End();
}


ListScrollBar::Part
ListScroller::Highlight(bool vertical, bool tracking) const
{
	// Only the bar that took the press shows a pressed part, and only while tracking.
	if (!tracking || vertical != fTrackedVertical)
		return ListScrollBar::kNoPart;
	return fPress.Pressed();
}


void
ListScroller::Draw(const ListFrames& frames, BRect update, bool tracking)
{
	BView* view = fList.View();
	if (update.Intersects(frames.vertical))
		fVerticalBar.Draw(view, fY, Highlight(true, tracking));
	if (fShowHorizontal && update.Intersects(frames.horizontal))
		fHorizontalBar.Draw(view, fX, Highlight(false, tracking));
}
