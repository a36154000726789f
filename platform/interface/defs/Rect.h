/*
 * Describes areas by their four edges, with methods that change the rectangle in place and
 * counterparts that return a changed copy. The edges are public and nothing enforces their order,
 * so code that may be handed an empty result has to ask IsValid() first.
 */
#ifndef _RECT_H
#define _RECT_H

#include <Point.h>

// A rectangle with inclusive edges: BRect(0, 0, 9, 9) covers 10 by 10
// pixels, and Width() is right - left. A rectangle is valid while
// left <= right and top <= bottom; the default one is invalid.
class BRect {
public:
	BRect() :
		left(0),
		top(0),
		right(-1),
		bottom(-1)
	{
	}

	BRect(float left, float top, float right, float bottom) :
		left(left),
		top(top),
		right(right),
		bottom(bottom)
	{
	}

	BRect(BPoint leftTop, BPoint rightBottom) :
		left(leftTop.x),
		top(leftTop.y),
		right(rightBottom.x),
		bottom(rightBottom.y)
	{
	}

	void Set(float left, float top, float right, float bottom);

	BPoint LeftTop() const
	{
		return BPoint(left, top);
	}
	BPoint RightBottom() const
	{
		return BPoint(right, bottom);
	}
	BPoint LeftBottom() const
	{
		return BPoint(left, bottom);
	}
	BPoint RightTop() const
	{
		return BPoint(right, top);
	}
	// Moves one corner and so changes the size; OffsetTo keeps it.
	void SetLeftTop(BPoint point);
	void SetRightBottom(BPoint point);

	// One less than the pixels covered, so filling the area takes Width() + 1.
	float Width() const
	{
		return right - left;
	}
	float Height() const
	{
		return bottom - top;
	}
	int32 IntegerWidth() const;
	int32 IntegerHeight() const;
	bool IsValid() const
	{
		return left <= right && top <= bottom;
	}

	// The returned reference is this rectangle, so calls can be chained.
	BRect& InsetBy(float dx, float dy);
	BRect& InsetBy(BPoint delta);
	BRect& OffsetBy(float dx, float dy);
	BRect& OffsetBy(BPoint delta);
	BRect& OffsetTo(float x, float y);
	BRect& OffsetTo(BPoint point);
	BRect InsetByCopy(float dx, float dy) const;
	BRect OffsetByCopy(float dx, float dy) const;
	BRect OffsetToCopy(float x, float y) const;

	bool Contains(BPoint point) const;
	bool Contains(BRect rect) const;
	bool Intersects(BRect rect) const;
	// Intersection and union.
	BRect operator&(BRect other) const;
	// The smallest rectangle around both, gaps included.
	BRect operator|(BRect other) const;
	bool operator==(BRect other) const;
	bool operator!=(BRect other) const;

	float left;
	float top;
	float right;
	float bottom;
};

#endif
