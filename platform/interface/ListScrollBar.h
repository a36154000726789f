#ifndef _LIST_SCROLL_BAR_H
#define _LIST_SCROLL_BAR_H

#include <GraphicsDefs.h>
#include <InterfaceDefs.h>
#include <Rect.h>

class BView;

// A scroll bar a list draws into itself: an arrow at each end and a thumb
// in the track between, sized by the share of the content in view.
// Values are content offsets in pixels, from 0 to Maximum().
class ListScrollBar {
public:
	static const float kThickness;

	enum Part {
		kNoPart,
		kDecrementArrow,
		kIncrementArrow,
		kTrackBefore,
		kTrackAfter,
		kThumb,
	};

	ListScrollBar(orientation direction);

	void SetFrame(BRect frame);
	BRect Frame() const
	{
		return fFrame;
	}
	// The content's length and the length in view.
	void SetProportion(double contentLength, double visibleLength);
	double Maximum() const;
	double Visible() const
	{
		return fVisible;
	}

	Part PartAt(BPoint where, double value) const;
	BRect ThumbRect(double value) const;
	// The value that puts the thumb's leading edge at position (x or y).
	double ValueForThumbAt(float position) const;
	// The point's coordinate along the bar.
	float Along(BPoint where) const;

	void Draw(BView* view, double value, Part pressed) const;

private:
	void TrackBounds(float* start, float* length) const;
	float ThumbLength() const;
	void DrawArrow(BView* view, BRect rect, bool decrement, bool pressed) const;

	orientation fDirection;
	BRect fFrame;
	double fContent;
	double fVisible;
};

#endif
