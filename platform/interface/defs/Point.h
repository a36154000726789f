/*
 * A pair of float coordinates with componentwise arithmetic, used for positions and for offsets
 * alike.
 */
#ifndef _POINT_H
#define _POINT_H

#include <SupportDefs.h>

// Only declared here, because Rect.h includes this header; code that calls ConstrainTo needs
// Rect.h.
class BRect;

class BPoint {
public:
	BPoint() :
		x(0),
		y(0)
	{
	}

	BPoint(float x, float y) :
		x(x),
		y(y)
	{
	}

	void Set(float x, float y)
	{
		this->x = x;
		this->y = y;
	}

	// Moves the point into rect, edges included.
	void ConstrainTo(BRect rect);

	BPoint operator+(const BPoint& other) const
	{
		return BPoint(x + other.x, y + other.y);
	}

	BPoint operator-(const BPoint& other) const
	{
		return BPoint(x - other.x, y - other.y);
	}

	BPoint& operator+=(const BPoint& other)
	{
		x += other.x;
		y += other.y;
		return *this;
	}

	BPoint& operator-=(const BPoint& other)
	{
		x -= other.x;
		y -= other.y;
		return *this;
	}

	// Exact float comparison, without a tolerance.
	bool operator==(const BPoint& other) const
	{
		return x == other.x && y == other.y;
	}

	bool operator!=(const BPoint& other) const
	{
		return !(*this == other);
	}

	float x;
	float y;
};

extern const BPoint B_ORIGIN;

#endif
