#ifndef _LIST_SCROLLER_H
#define _LIST_SCROLLER_H

#include <ListScrollBar.h>
#include <ScrollBarPress.h>

#include <Rect.h>
#include <SupportDefs.h>

class ColumnListData;
struct ListFrames;

// To the list view while an arrow or the track is held: "serial" (int32)
// of the press.
const uint32 kMsgScrollRepeat = '_LSR';

// Where a list view is scrolled to, its two scroll bars and the tracking of
// a press on them. The view never moves its own origin: offsets are content
// pixels, as doubles (a million rows of 16 pixels are beyond a float's
// whole numbers).
class ListScroller {
public:
	ListScroller(ColumnListData& list, bool showHorizontal);
	~ListScroller();

	double X() const
	{
		return fX;
	}
	double Y() const
	{
		return fY;
	}
	bool ShowsHorizontal() const
	{
		return fShowHorizontal;
	}
	BRect BarFrame(bool vertical) const
	{
		return vertical ? fVerticalBar.Frame() : fHorizontalBar.Frame();
	}
	// The height of a row, for steps of the keys, the wheel and the arrows.
	double LineHeight() const;

	// Frames and proportions of the bars, offsets clamped; redraws a bar
	// only when its look changed.
	void UpdateBars(const ListFrames& frames);
	void UpdateBar(bool vertical, const ListFrames& frames);

	void ScrollTo(double x, double y);
	// Makes the row visible, scrolling as little as needed.
	void ScrollToIndex(int32 index, const ListFrames& frames);
	// The rows are gone: back to the top, without redrawing for it.
	void ToTop();
	void Wheel(float deltaX, float deltaY);

	enum Press {
		kMissed,
		kTaken,
		kTracking,
	};
	// A press on a bar: an arrow or the track steps and stays pressed until
	// the button is released, repeating while the pointer stays on it (the
	// track until the thumb reaches the pointer); the thumb follows the
	// mouse.
	Press MouseDown(BPoint where);
	void MouseMoved(BPoint where);
	void MouseUp();
	// The repeat timer of a press came.
	void Repeat(int32 serial);

	void Draw(const ListFrames& frames, BRect update, bool tracking);

private:
	ListScrollBar& Bar(bool vertical)
	{
		return vertical ? fVerticalBar : fHorizontalBar;
	}
	ListScrollBar::Part Highlight(bool vertical, bool tracking) const;
	void Step(ListScrollBar::Part part);

	ColumnListData& fList;
	bool fShowHorizontal;
	double fX;
	double fY;
	ListScrollBar fVerticalBar;
	ListScrollBar fHorizontalBar;

	// The press and the bar it is on.
	ScrollBarPress fPress;
	bool fTrackedVertical;
};

#endif
