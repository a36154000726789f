// BMessage's point and rectangle fields: they belong to the interface kit,
// which defines the types.
#include <Message.h>

#include <Point.h>
#include <Rect.h>


// The point's bytes are stored as they lie in memory; FindPoint checks type and size before
// reading them back.
status_t
BMessage::AddPoint(const char* name, BPoint point)
{
	return AddData(name, B_POINT_TYPE, &point, sizeof(point));
}


status_t
BMessage::AddRect(const char* name, BRect rect)
{
	return AddData(name, B_RECT_TYPE, &rect, sizeof(rect));
}


// Reads the first value under the name.
status_t
BMessage::FindPoint(const char* name, BPoint* point) const
{
	return FindPoint(name, 0, point);
}


status_t
BMessage::FindPoint(const char* name, int32 index, BPoint* point) const
{
	if (point == NULL)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_POINT_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	// The size must match before the bytes are read as a BPoint. On any error *point keeps its old
	// value, so a caller's preset default survives.
	if (size != ssize_t(sizeof(BPoint)))
		return B_BAD_DATA;
	*point = *static_cast<const BPoint*>(data);
	return B_OK;
}


status_t
BMessage::FindRect(const char* name, BRect* rect) const
{
	return FindRect(name, 0, rect);
}


// Follows FindPoint: NULL gives B_BAD_VALUE, a wrong size B_BAD_DATA, and *rect is written only on
// success.
status_t
BMessage::FindRect(const char* name, int32 index, BRect* rect) const
{
	if (rect == NULL)
		return B_BAD_VALUE;
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_RECT_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	if (size != ssize_t(sizeof(BRect)))
		return B_BAD_DATA;
	*rect = *static_cast<const BRect*>(data);
	return B_OK;
}


// Changes a value already in the message; a new field needs AddPoint.
status_t
BMessage::ReplacePoint(const char* name, BPoint point)
{
	return ReplaceData(name, B_POINT_TYPE, &point, sizeof(point));
}


// The index, from 0, picks one of several values under the same name.
status_t
BMessage::ReplacePoint(const char* name, int32 index, BPoint point)
{
	return ReplaceData(name, B_POINT_TYPE, index, &point, sizeof(point));
}


status_t
BMessage::ReplaceRect(const char* name, BRect rect)
{
	return ReplaceData(name, B_RECT_TYPE, &rect, sizeof(rect));
}


status_t
BMessage::ReplaceRect(const char* name, int32 index, BRect rect)
{
	return ReplaceData(name, B_RECT_TYPE, index, &rect, sizeof(rect));
}


// The type counts too: a rectangle under this name is not a point.
bool
BMessage::HasPoint(const char* name, int32 index) const
{
	return HasData(name, B_POINT_TYPE, index);
}


bool
BMessage::HasRect(const char* name, int32 index) const
{
	return HasData(name, B_RECT_TYPE, index);
}
