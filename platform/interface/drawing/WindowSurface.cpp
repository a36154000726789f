/*
 * Keeps the pixels of one window and tracks which parts need drawing or have been drawn.
 * Invalidate and InvalidateAll collect dirty rectangles; Update later repaints them, background
 * first and then the window's children, and reports what changed. A Scope wraps a view's drawing
 * calls: during Update it only borrows the prepared context, otherwise it takes the frame's lock
 * itself and records the view's visible part in fDirect for the next Update to report.
 */
#include "WindowSurface.h"

#include <DisplayScale.h>
#include <InterfaceDefs.h>
#include <View.h>
#include <Window.h>

#include <algorithm>
#include <cmath>

namespace {

BRect
PixelAligned(BRect rect)
{
	// (2.3, 4, 10.5, 9) becomes (2, 4, 11, 9), so no partly touched pixel is missed.
	return BRect(std::floor(rect.left), std::floor(rect.top),
		std::ceil(rect.right), std::ceil(rect.bottom));
}

}


WindowSurface::WindowSurface(BWindow* window, BRect bounds, float scale) :
	fWindow(window),
	fContext(NULL),
	fWidth(std::max(1, bounds.IntegerWidth() + 1)),
	fHeight(std::max(1, bounds.IntegerHeight() + 1)),
	fScale(DisplayScale::Clamp(scale)),
	fUpdating(false),
	fRedraws(0)
{
	CreateSurface();
}


WindowSurface::~WindowSurface()
{
	// The view drawing may still have a saved state in the context, so it lets go before the
	// context is destroyed.
	fViewDrawing.SetContext(NULL);
	cairo_destroy(fContext);
}


void
WindowSurface::CreateSurface()
{
	// Made at the device's resolution and drawn into through a scaled
	// context, so text and lines come out sharp rather than stretched.
	cairo_surface_t* pixels = cairo_image_surface_create(CAIRO_FORMAT_RGB24,
		DisplayScale::DeviceLength(fWidth, fScale),
		DisplayScale::DeviceLength(fHeight, fScale));
	if (fFrame == NULL)
		fFrame = std::make_shared<Frame>(pixels, fScale);
	else {
		// The Frame object stays and only its pixels change, since Resize holds this frame's lock
		// during the swap.
		cairo_surface_destroy(fFrame->pixels);
		fFrame->pixels = pixels;
	}
	fContext = cairo_create(pixels);
	cairo_scale(fContext, fScale, fScale);
	rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
	cairo_set_source_rgb(fContext, panel.red / 255.0, panel.green / 255.0,
		panel.blue / 255.0);
	cairo_paint(fContext);
	fViewDrawing.SetContext(fContext);
}


void
WindowSurface::Resize(BRect bounds)
{
	int32 width = std::max(1, bounds.IntegerWidth() + 1);
	int32 height = std::max(1, bounds.IntegerHeight() + 1);
	if (width == fWidth && height == fHeight)
		return;

	std::lock_guard<std::mutex> frame(fFrame->lock);
	fViewDrawing.SetContext(NULL);
	// The old context keeps the old pixels alive until they are copied.
	cairo_t* oldContext = fContext;
	fWidth = width;
	fHeight = height;
	CreateSurface();
	// Keep what was there until the views draw again, pixel for pixel.
	cairo_save(fContext);
	// Without the identity matrix the old device pixels would be scaled again, twice as large at a
	// scale of 2.
	cairo_identity_matrix(fContext);
	cairo_set_source_surface(fContext, cairo_get_target(oldContext), 0, 0);
	cairo_paint(fContext);
	cairo_restore(fContext);
	cairo_destroy(oldContext);
}


void
WindowSurface::AddRect(BRect rect)
{
	for (BRect& dirty : fDirty) {
		if (dirty.Contains(rect))
			return;
		if (rect.Contains(dirty)) {
			dirty = rect;
			return;
		}
	}
	if (fDirty.size() >= kMaxRects) {
		// Too many pieces: one rectangle around them all is cheaper to clip.
		BRect all = rect;
		for (const BRect& dirty : fDirty)
			all = all | dirty;
		fDirty.clear();
		fDirty.push_back(all);
		return;
	}
	fDirty.push_back(rect);
}


bool
WindowSurface::Invalidate(BRect rect)
{
	rect = PixelAligned(rect) & BRect(0, 0, fWidth - 1, fHeight - 1);
	if (!rect.IsValid())
		return false;
	// Worked out before adding: true tells the caller that nothing was pending until now.
	bool first = fDirty.empty() && fDirect.empty();
	AddRect(rect);
	return first;
}


void
WindowSurface::InvalidateAll()
{
	fDirty.clear();
	fDirty.push_back(BRect(0, 0, fWidth - 1, fHeight - 1));
}


bool
WindowSurface::NeedsUpdate() const
{
	return !fDirty.empty() || !fDirect.empty();
}


void
WindowSurface::GeometryChanged()
{
	fViewDrawing.Reset();
}


WindowSurface::Scope::Scope(WindowSurface* surface, BView* view) :
	fSurface(surface),
	fContext(NULL),
	fLocked(false)
{
	if (surface == NULL)
		return;
	if (surface->fUpdating) {
		// Update already holds the lock, and taking it again on this thread would deadlock.
		fContext = surface->fViewDrawing.Begin(view);
		return;
	}
	surface->fFrame->lock.lock();
	fLocked = true;
	surface->fViewDrawing.SetUpdate(NULL);
	fContext = surface->fViewDrawing.Begin(view);
	// What the calls will draw is not known yet, so the whole visible part is recorded.
	if (fContext != NULL)
		surface->DrewDirectly(ViewDrawing::VisibleRect(view));
}


WindowSurface::Scope::~Scope()
{
	if (fLocked) {
		// The context goes back to its plain state while the lock is still held.
		fSurface->fViewDrawing.Reset();
		fSurface->fFrame->lock.unlock();
	}
}


void
WindowSurface::DrewDirectly(BRect windowRect)
{
	windowRect = PixelAligned(windowRect);
	for (const BRect& rect : fDirect) {
		if (rect.Contains(windowRect))
			return;
	}
	if (fDirect.size() >= kMaxRects) {
		BRect all = windowRect;
		for (const BRect& rect : fDirect)
			all = all | rect;
		fDirect.clear();
		windowRect = all;
	}
	fDirect.push_back(windowRect);
}


void
WindowSurface::Update(std::vector<BRect>* rects)
{
	rects->clear();
	// Rectangles invalidated while the views draw land in the emptied fDirty and wait for the next
	// Update.
	fDrawing.swap(fDirty);
	fDirty.clear();
	if (!fDrawing.empty()) {
		std::lock_guard<std::mutex> frame(fFrame->lock);
		fUpdating = true;
		fViewDrawing.SetUpdate(&fDrawing);

		BRect all;
		for (const BRect& rect : fDrawing)
			all = all | rect;
		// The window's own background, where no view covers it.
		cairo_save(fContext);
		cairo_set_antialias(fContext, CAIRO_ANTIALIAS_NONE);
		for (const BRect& rect : fDrawing) {
			cairo_rectangle(fContext, rect.left, rect.top, rect.Width() + 1,
				rect.Height() + 1);
		}
		rgb_color panel = ui_color(B_PANEL_BACKGROUND_COLOR);
		cairo_set_source_rgb(fContext, panel.red / 255.0, panel.green / 255.0,
			panel.blue / 255.0);
		cairo_fill(fContext);
		cairo_restore(fContext);

		// The children get one bounding rectangle; the clip that ViewDrawing makes from fDrawing
		// still limits them to the dirty pieces.
		for (int32 i = 0; i < fWindow->CountChildren(); i++)
			fWindow->ChildAt(i)->DrawTree(fViewDrawing, all);

		// The pointer to fDrawing is withdrawn before the vector is cleared.
		fViewDrawing.SetUpdate(NULL);
		fUpdating = false;
		// Finishes pending drawing before others read the pixels.
		cairo_surface_flush(fFrame->pixels);
		fRedraws++;
		*rects = fDrawing;
	}
	for (const BRect& rect : fDirect)
		rects->push_back(rect);
	fDirect.clear();
	fDrawing.clear();
}
