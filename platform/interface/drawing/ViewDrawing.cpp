/*
 * Sets a cairo context up for one view at a time and remembers that setup. Begin saves the
 * context, narrows the clip to the update area, the visible part and the view's own clip, and
 * moves the origin to the view; Reset undoes it with the matching restore. The update rectangles
 * are kept by pointer, so they must outlive their use.
 */
#include "ViewDrawing.h"

#include <View.h>

#include <cmath>


ViewDrawing::ViewDrawing() :
	fContext(NULL),
	fUpdate(NULL),
	fView(NULL),
	fVisible(false),
	fSaved(false)
{
}


void
ViewDrawing::SetContext(cairo_t* context)
{
	// Must run while the old context is still alive, since Reset restores it.
	Reset();
	fContext = context;
}


void
ViewDrawing::SetUpdate(const std::vector<BRect>* rects)
{
	Reset();
	fUpdate = rects;
}


void
ViewDrawing::Reset()
{
	if (fSaved)
		cairo_restore(fContext);
	fSaved = false;
	fView = NULL;
}


BRect
ViewDrawing::VisibleRect(const BView* view)
{
	BRect visible = view->ConvertToWindow(view->Bounds());
	for (const BView* v = view; v != NULL; v = v->fParent) {
		if (v->fHidden)
			return BRect();
		if (v != view)
			visible = visible & v->ConvertToWindow(v->Bounds());
	}
	return visible;
}


cairo_t*
ViewDrawing::Begin(BView* view)
{
	if (fContext == NULL)
		return NULL;
	// An invisible view is remembered too, so further calls return NULL at once.
	if (fView == view)
		return fVisible ? fContext : NULL;

	Reset();
	fView = view;
	BRect visible = VisibleRect(view);
	fVisible = visible.IsValid();
	if (!fVisible)
		return NULL;

	cairo_save(fContext);
	fSaved = true;
	// At a scale that is not whole, logical edges fall inside device
	// pixels; soft clip edges would leave seams between redrawn areas.
	cairo_antialias_t antialias = cairo_get_antialias(fContext);
	cairo_set_antialias(fContext, CAIRO_ANTIALIAS_NONE);
	if (fUpdate != NULL) {
		for (const BRect& rect : *fUpdate) {
			cairo_rectangle(fContext, rect.left, rect.top, rect.Width() + 1,
				rect.Height() + 1);
		}
		cairo_clip(fContext);
	}
	cairo_rectangle(fContext, visible.left, visible.top, visible.Width() + 1,
		visible.Height() + 1);
	cairo_clip(fContext);

	BPoint origin = view->ConvertToWindow(BPoint(0, 0));
	cairo_translate(fContext, origin.x, origin.y);
	BRect clip;
	// The view's clip is in its own coordinates, so it is applied after the translation.
	if (view->CurrentClip(&clip)) {
		cairo_rectangle(fContext, clip.left, clip.top, clip.Width() + 1,
			clip.Height() + 1);
		cairo_clip(fContext);
	}
	cairo_set_antialias(fContext, antialias);
	return fContext;
}
