#ifndef RAYDRIFT_VIEW_DRAWING_H
#define RAYDRIFT_VIEW_DRAWING_H

#include <Rect.h>

#include <cairo.h>

#include <vector>

class BView;

// Prepares a window's cairo context for one view's drawing calls: the
// translation to the view's coordinates and the clipping to what of the
// view is visible, to the area being updated and to the view's own clip.
// The preparation is kept while the same view draws, so a run of calls
// costs one setup.
class ViewDrawing {
public:
	ViewDrawing();

	void SetContext(cairo_t* context);
	// The area being redrawn, in window coordinates; none outside updates.
	void SetUpdate(const std::vector<BRect>* rects);
	// The context set up for the view; NULL when nothing of it is visible.
	cairo_t* Begin(BView* view);
	// Forgets the preparation: geometry, clipping or the update changed.
	void Reset();

	// The visible part of the view, in window coordinates.
	static BRect VisibleRect(const BView* view);

private:
	cairo_t* fContext;
	const std::vector<BRect>* fUpdate;
	BView* fView;
	bool fVisible;
	bool fSaved;
};

#endif
