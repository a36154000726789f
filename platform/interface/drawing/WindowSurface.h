#ifndef RAYDRIFT_WINDOW_SURFACE_H
#define RAYDRIFT_WINDOW_SURFACE_H

#include "ViewDrawing.h"

#include <WindowFrame.h>

#include <Rect.h>

#include <cairo.h>

#include <memory>
#include <mutex>
#include <vector>

class BWindow;

// A window's pixels and what of them must be drawn again. The window draws
// its views into it on its own thread, with its lock held; the display
// copies finished frames out of it under the frame lock.
class WindowSurface {
public:
	// The pixels, shared with the display.
	using Frame = WindowFrame;

	// The pixels are scale times bounds in each direction; everything else
	// here, and all drawing, is in bounds' logical units.
	WindowSurface(BWindow* window, BRect bounds, float scale);
	~WindowSurface();

	// In window coordinates. True when this is the first mark since the
	// last update, so a refresh must be asked for.
	bool Invalidate(BRect rect);
	void InvalidateAll();
	bool NeedsUpdate() const;

	// Draws the marked area now: views in tree order, each parent before
	// its children, erased with its view colour first. Fills rects with
	// what was drawn, in window coordinates.
	void Update(std::vector<BRect>* rects);
	void Resize(BRect bounds);

	// The context prepared for one drawing call of a view: during an
	// update the one being drawn; outside it the frame directly, under the
	// frame lock, and the display is told at the next refresh.
	class Scope {
	public:
		Scope(WindowSurface* surface, BView* view);
		~Scope();

		cairo_t* Context() const
		{
			return fContext;
		}

	private:
		WindowSurface* fSurface;
		cairo_t* fContext;
		bool fLocked;
	};

	// Geometry changed somewhere: forget the prepared view.
	void GeometryChanged();

	const std::shared_ptr<Frame>& SharedFrame() const
	{
		return fFrame;
	}
	int32 Width() const
	{
		return fWidth;
	}
	int32 Height() const
	{
		return fHeight;
	}
	float Scale() const
	{
		return fScale;
	}
	int64 CountRedraws() const
	{
		return fRedraws;
	}
	bool IsUpdating() const
	{
		return fUpdating;
	}

private:
	enum {
		kMaxRects = 16
	};

	void CreateSurface();
	void AddRect(BRect rect);
	void DrewDirectly(BRect windowRect);

	BWindow* fWindow;
	std::shared_ptr<Frame> fFrame;
	cairo_t* fContext;
	int32 fWidth;
	int32 fHeight;
	const float fScale;
	std::vector<BRect> fDirty;
	std::vector<BRect> fDrawing;
	std::vector<BRect> fDirect;
	ViewDrawing fViewDrawing;
	bool fUpdating;
	int64 fRedraws;
};

#endif
