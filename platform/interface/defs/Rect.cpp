/*
 * Implements the arithmetic of rectangles with inclusive float edges. The in-place methods change
 * the edges without checking the outcome and return the rectangle itself, and the copying ones run
 * them on a local copy. Validity is tested where rectangle containment, overlap or union depends
 * on it.
 */
#include <Rect.h>

#include <algorithm>
#include <cmath>


void
BRect::Set(float left, float top, float right, float bottom)
{
	this->left = left;
	this->top = top;
	this->right = right;
	this->bottom = bottom;
}


void
BRect::SetLeftTop(BPoint point)
{
	left = point.x;
	top = point.y;
}


void
BRect::SetRightBottom(BPoint point)
{
	right = point.x;
	bottom = point.y;
}


// Rounds up, so edges at 0 and 9.2 give 10; the number of pixels covered is one more.
int32
BRect::IntegerWidth() const
{
	return int32(std::ceil(right - left));
}


int32
BRect::IntegerHeight() const
{
	return int32(std::ceil(bottom - top));
}


// Too large an inset leaves an invalid rectangle: (0, 0, 9, 9) inset by 5 becomes (5, 5, 4, 4).
// Negative values grow it.
BRect&
BRect::InsetBy(float dx, float dy)
{
	left += dx;
	right -= dx;
	top += dy;
	bottom -= dy;
	return *this;
}


BRect&
BRect::InsetBy(BPoint delta)
{
	return InsetBy(delta.x, delta.y);
}


BRect&
BRect::OffsetBy(float dx, float dy)
{
	left += dx;
	right += dx;
	top += dy;
	bottom += dy;
	return *this;
}


BRect&
BRect::OffsetBy(BPoint delta)
{
	return OffsetBy(delta.x, delta.y);
}


BRect&
BRect::OffsetTo(float x, float y)
{
	// The far edges move first, since they need the old left and top: (2, 3, 11, 8) moved to (10,
	// 10) becomes (10, 10, 19, 15).
	right += x - left;
	bottom += y - top;
	left = x;
	top = y;
	return *this;
}


BRect&
BRect::OffsetTo(BPoint point)
{
	return OffsetTo(point.x, point.y);
}


BRect
BRect::InsetByCopy(float dx, float dy) const
{
	BRect copy(*this);
	return copy.InsetBy(dx, dy);
}


BRect
BRect::OffsetByCopy(float dx, float dy) const
{
	BRect copy(*this);
	return copy.OffsetBy(dx, dy);
}


BRect
BRect::OffsetToCopy(float x, float y) const
{
	BRect copy(*this);
	return copy.OffsetTo(x, y);
}


bool
BRect::Contains(BPoint point) const
{
	return point.x >= left && point.x <= right && point.y >= top
		&& point.y <= bottom;
}


bool
BRect::Contains(BRect rect) const
{
	return IsValid() && rect.IsValid() && rect.left >= left
		&& rect.right <= right && rect.top >= top && rect.bottom <= bottom;
}


// Sharing an edge counts: 0 to 9 meets 9 to 18 but not 10 to 19.
bool
BRect::Intersects(BRect rect) const
{
	return IsValid() && rect.IsValid() && rect.left <= right
		&& rect.right >= left && rect.top <= bottom && rect.bottom >= top;
}


// Disjoint rectangles give an invalid result, and intersecting that further keeps it invalid.
BRect
BRect::operator&(BRect other) const
{
	return BRect(std::max(left, other.left), std::max(top, other.top),
		std::min(right, other.right), std::min(bottom, other.bottom));
}


BRect
BRect::operator|(BRect other) const
{
	// An invalid side contributes nothing, so unions can start empty.
	if (!IsValid())
		return other;
	if (!other.IsValid())
		return *this;
	return BRect(std::min(left, other.left), std::min(top, other.top),
		std::max(right, other.right), std::max(bottom, other.bottom));
}


bool
BRect::operator==(BRect other) const
{
	return left == other.left && top == other.top && right == other.right
		&& bottom == other.bottom;
}


bool
BRect::operator!=(BRect other) const
{
	return !(*this == other);
}
