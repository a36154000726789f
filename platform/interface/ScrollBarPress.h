#ifndef RAYDRIFT_SCROLL_BAR_PRESS_H
#define RAYDRIFT_SCROLL_BAR_PRESS_H

#include <ListScrollBar.h>

#include <Point.h>
#include <SupportDefs.h>

class BView;

// A press held on a ListScrollBar that a view draws: an arrow or the track
// steps at once and again after kRepeatDelay, then every kRepeatInterval,
// while the pointer stays on what was pressed (on the track, until the
// thumb has come under the pointer); the thumb follows the pointer. The
// repeats come to the view as messages of the view's chosen code whose
// "serial" (int32) tells this press from earlier ones. The view steps
// itself: the press only says when.
class ScrollBarPress {
public:
	static const bigtime_t kRepeatDelay = 300000;
	static const bigtime_t kRepeatInterval = 50000;

	explicit ScrollBarPress(uint32 repeatWhat);
	~ScrollBarPress();

	ScrollBarPress(const ScrollBarPress&) = delete;
	ScrollBarPress& operator=(const ScrollBarPress&) = delete;

	// A press at where on the bar showing value. The part pressed, or
	// kNoPart when it missed the bar or hit nothing to act on; for an arrow
	// or the track the caller steps once now, and repeats go to target.
	ListScrollBar::Part Begin(const ListScrollBar& bar, BPoint where,
		double value, BView* target);
	ListScrollBar::Part Pressed() const
	{
		return fPart;
	}
	bool TracksThumb() const
	{
		return fPart == ListScrollBar::kThumb;
	}
	void Moved(BPoint where);
	// The value that keeps the thumb where the pointer took it.
	double ThumbValue(const ListScrollBar& bar, BPoint where) const;
	// A repeat of that serial came: whether the press holds and the
	// pointer is on the part pressed, so the caller steps again.
	bool Repeats(int32 serial, const ListScrollBar& bar, double value) const;
	void End();

private:
	void StopTimer();

	uint32 fWhat;
	ListScrollBar::Part fPart;
	float fThumbOffset;
	BPoint fPointer;
	int32 fTimer;
	int32 fSerial;
};

#endif
