/*
 * Defines the origin and clamps a point to a rectangle, one axis after the other.
 */
#include <Point.h>

#include <Rect.h>

const BPoint B_ORIGIN(0, 0);


void
BPoint::ConstrainTo(BRect rect)
{
	if (x > rect.right)
		x = rect.right;
	if (x < rect.left)
		x = rect.left;
	if (y > rect.bottom)
		y = rect.bottom;
	if (y < rect.top)
		y = rect.top;
}
