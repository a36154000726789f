#ifndef _VIEW_H
#define _VIEW_H

#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Rect.h>

#include <vector>

class BMessage;
class BString;
class BWindow;
class ViewDrawing;

// A rectangle of a window: a node of the window's view tree, drawn by
// Draw() on the window's thread into the window's surface. Frame() is in
// the parent's coordinates, Bounds() in the view's own (its left-top is the
// scrolling origin, (0, 0) unless ScrollTo moved it). A view belongs to the
// window's looper as a handler while it is attached. The drawing calls are
// valid inside Draw() and, with the window locked, whenever the view is
// attached; outside Draw() they draw into the window's next frame.
// FrameMoved() and FrameResized() come only to views with B_FRAME_EVENTS.
class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	virtual ~BView();

	// Hooks.
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();
	virtual void Draw(BRect updateRect);
	virtual void DrawAfterChildren(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void MakeFocus(bool focus = true);
	virtual void WindowActivated(bool active);
	virtual void MessageReceived(BMessage* message);
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	virtual void SetFlags(uint32 flags);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();

	// The tree.
	void AddChild(BView* child, BView* before = NULL);
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	BView* Parent() const;
	BWindow* Window() const;
	// This view or a descendant with that name.
	BView* FindView(const char* name) const;

	// Geometry.
	BRect Frame() const;
	BRect Bounds() const;
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dx, float dy);
	void ScrollTo(BPoint where);
	void ScrollBy(float dx, float dy);
	uint32 ResizingMode() const;
	void SetResizingMode(uint32 mode);
	uint32 Flags() const;
	void Hide();
	void Show();
	bool IsHidden() const;

	void ConvertToParent(BPoint* point) const;
	BPoint ConvertToParent(BPoint point) const;
	void ConvertFromParent(BPoint* point) const;
	BPoint ConvertFromParent(BPoint point) const;
	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	BRect ConvertToScreen(BRect rect) const;
	BRect ConvertFromScreen(BRect rect) const;
	// To and from the window's coordinates.
	BPoint ConvertToWindow(BPoint point) const;
	BPoint ConvertFromWindow(BPoint point) const;
	BRect ConvertToWindow(BRect rect) const;

	// Redrawing: marks the area; the window draws it at its next refresh,
	// at most once per display refresh however often it is marked.
	void Invalidate();
	void Invalidate(BRect rect);

	// Focus and input.
	bool IsFocus() const;
	// Where the pointer is, in the view's coordinates, and which buttons
	// are down, as the window last learnt from the display.
	void GetMouse(BPoint* location, uint32* buttons,
		bool checkMessageQueue = true);
	// With B_POINTER_EVENTS, mouse moves and the next mouse up go to this
	// view until every button is up, wherever the pointer is.
	status_t SetMouseEventMask(uint32 mask, uint32 options = 0);

	// Colours and state.
	void SetViewColor(rgb_color color);
	void SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color ViewColor() const;
	void SetHighColor(rgb_color color);
	void SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color HighColor() const;
	void SetLowColor(rgb_color color);
	void SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color LowColor() const;
	void SetDrawingMode(drawing_mode mode);
	drawing_mode DrawingMode() const;
	void SetPenSize(float size);
	float PenSize() const;
	void MovePenTo(BPoint point);
	void MovePenTo(float x, float y);
	void MovePenBy(float dx, float dy);
	BPoint PenLocation() const;
	// Saves and restores colours, pen, font, drawing mode and clipping.
	void PushState();
	void PopState();
	// Restricts drawing to rect (view coordinates) until PopState or the
	// end of Draw().
	void ClipToRect(BRect rect);

	// Fonts and text.
	void GetFont(BFont* font) const;
	void SetFontSize(float size);
	void GetFontHeight(font_height* height) const;
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void TruncateString(BString* inOut, uint32 mode, float width) const;

	// Drawing, in the view's coordinates. Rectangles fill their edges:
	// FillRect(BRect(0, 0, 9, 9)) fills 10 by 10 pixels. Lines and outlines
	// are one pen wide, on the pixels of their coordinates.
	void StrokeLine(BPoint start, BPoint end);
	void StrokeLine(BPoint end);
	void StrokeRect(BRect rect);
	void FillRect(BRect rect);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius);
	void FillRoundRect(BRect rect, float xRadius, float yRadius);
	void StrokeEllipse(BRect rect);
	void FillEllipse(BRect rect);
	void StrokeEllipse(BPoint center, float xRadius, float yRadius);
	void FillEllipse(BPoint center, float xRadius, float yRadius);
	void StrokeTriangle(BPoint a, BPoint b, BPoint c);
	void FillTriangle(BPoint a, BPoint b, BPoint c);
	void StrokePolygon(const BPoint* points, int32 count, bool closed = true);
	void FillPolygon(const BPoint* points, int32 count);
	// Draws text at the pen, its baseline on the pen's y, in the high
	// colour, and moves the pen past it.
	void DrawString(const char* string);
	void DrawString(const char* string, BPoint where);
	void DrawString(const char* string, int32 length, BPoint where);
	// Draws everything marked so far now, without waiting for the refresh.
	void Flush() const;
	void Sync() const;

private:
	friend class BWindow;
	friend class ViewDrawing;
	friend class WindowSurface;

	BView(const BView&) = delete;
	BView& operator=(const BView&) = delete;

	struct State;

	void AttachTo(BWindow* window);
	void DetachFrom();
	void ParentResized(float dx, float dy);
	BView* ViewAt(BPoint windowPoint);
	void DrawTree(ViewDrawing& drawing, BRect windowUpdate);
	bool CurrentClip(BRect* clip) const;
	void InvalidateFrame();
	void SetFrame(BRect frame);
	void CollectNavigable(std::vector<BView*>* views, uint32 flag);

	BWindow* fWindow;
	BView* fParent;
	std::vector<BView*> fChildren;
	BRect fFrame;
	BPoint fOrigin;
	uint32 fResizingMode;
	uint32 fFlags;
	bool fHidden;
	rgb_color fViewColor;
	State* fState;
	std::vector<State*> fSavedStates;
	uint32 fEventMask;
};

#endif
