#include <View.h>

#include <Message.h>
#include <String.h>
#include <Window.h>

#include <TextLayout.h>
#include <ViewDrawing.h>
#include <WindowSurface.h>

#include <algorithm>
#include <cmath>
#include <cstring>

struct BView::State {
	rgb_color high;
	rgb_color low;
	BPoint pen;
	float penSize;
	BFont font;
	drawing_mode mode;
	BRect clip;
	bool hasClip;
};

namespace {

void
SetSource(cairo_t* context, rgb_color color, drawing_mode mode)
{
	double alpha = mode == B_OP_COPY ? 1.0 : color.alpha / 255.0;
	cairo_set_source_rgba(context, color.red / 255.0, color.green / 255.0,
		color.blue / 255.0, alpha);
}


void
RoundRectPath(cairo_t* context, double x, double y, double width, double height,
	double xRadius, double yRadius)
{
	xRadius = std::min(xRadius, width / 2);
	yRadius = std::min(yRadius, height / 2);
	if (xRadius <= 0 || yRadius <= 0) {
		cairo_rectangle(context, x, y, width, height);
		return;
	}
	cairo_new_sub_path(context);
	const double corners[4][3] = {
		{x + width - xRadius, y + yRadius, -M_PI / 2},
		{x + width - xRadius, y + height - yRadius, 0},
		{x + xRadius, y + height - yRadius, M_PI / 2},
		{x + xRadius, y + yRadius, M_PI},
	};
	for (const auto& corner : corners) {
		cairo_save(context);
		cairo_translate(context, corner[0], corner[1]);
		cairo_scale(context, xRadius, yRadius);
		cairo_arc(context, 0, 0, 1, corner[2], corner[2] + M_PI / 2);
		cairo_restore(context);
	}
	cairo_close_path(context);
}


void
EllipsePath(cairo_t* context, double cx, double cy, double rx, double ry)
{
	if (rx <= 0 || ry <= 0)
		return;
	cairo_save(context);
	cairo_translate(context, cx, cy);
	cairo_scale(context, rx, ry);
	cairo_new_sub_path(context);
	cairo_arc(context, 0, 0, 1, 0, 2 * M_PI);
	cairo_restore(context);
}

}


BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags) :
	BHandler(name),
	fWindow(NULL),
	fParent(NULL),
	fFrame(frame),
	fOrigin(0, 0),
	fResizingMode(resizingMode),
	fFlags(flags),
	fHidden(false),
	fViewColor(ui_color(B_PANEL_BACKGROUND_COLOR)),
	fState(new State{make_color(0, 0, 0), make_color(255, 255, 255),
		BPoint(0, 0), 1.0f, BFont(be_plain_font), B_OP_COPY, BRect(), false}),
	fEventMask(0)
{
}


BView::~BView()
{
	if (fParent != NULL)
		fParent->RemoveChild(this);
	else if (fWindow != NULL)
		fWindow->RemoveChild(this);
	for (BView* child : fChildren) {
		child->fParent = NULL;
		delete child;
	}
	fChildren.clear();
	for (State* state : fSavedStates)
		delete state;
	delete fState;
}


void
BView::AttachedToWindow()
{
}
void
BView::AllAttached()
{
}
void
BView::DetachedFromWindow()
{
}
void
BView::AllDetached()
{
}
void
BView::Draw(BRect)
{
}
void
BView::DrawAfterChildren(BRect)
{
}
void
BView::MouseDown(BPoint)
{
}
void
BView::MouseUp(BPoint)
{
}
void
BView::MouseMoved(BPoint, uint32, const BMessage*)
{
}
void
BView::FrameMoved(BPoint)
{
}
void
BView::FrameResized(float, float)
{
}
void
BView::WindowActivated(bool)
{
}


void
BView::KeyDown(const char*, int32)
{
	// Unhandled keys go up the tree, as in a handler chain.
	if (fParent != NULL && fWindow != NULL) {
		BMessage* message = fWindow->CurrentMessage();
		if (message != NULL) {
			const char* bytes = NULL;
			message->FindString("bytes", &bytes);
			if (bytes != NULL)
				fParent->KeyDown(bytes, int32(strlen(bytes)));
		}
	}
}


void
BView::KeyUp(const char*, int32)
{
}


void
BView::MakeFocus(bool focus)
{
	if (fWindow == NULL)
		return;
	fWindow->SetFocusView(this, focus);
}


void
BView::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}


void
BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == NULL)
		return;
	if ((mask & B_FONT_ALL) == B_FONT_ALL) {
		fState->font = *font;
		return;
	}
	if ((mask & B_FONT_FAMILY_AND_STYLE) != 0) {
		char family[B_FONT_FAMILY_LENGTH + 1];
		char style[B_FONT_STYLE_LENGTH + 1];
		font->GetFamilyAndStyle(family, style);
		fState->font.SetFamilyAndStyle(family, style);
	}
	if ((mask & B_FONT_SIZE) != 0)
		fState->font.SetSize(font->Size());
	if ((mask & B_FONT_FACE) != 0)
		fState->font.SetFace(font->Face());
}


void
BView::SetFlags(uint32 flags)
{
	fFlags = flags;
}


void
BView::GetPreferredSize(float* width, float* height)
{
	if (width != NULL)
		*width = fFrame.Width();
	if (height != NULL)
		*height = fFrame.Height();
}


void
BView::ResizeToPreferred()
{
	float width;
	float height;
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}


// #pragma mark - The tree


void
BView::AddChild(BView* child, BView* before)
{
	if (child == NULL || child == this || child->fParent != NULL
		|| child->fWindow != NULL)
		return;
	auto position = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(position, child);
	child->fParent = this;
	if (fWindow != NULL) {
		child->AttachTo(fWindow);
		child->InvalidateFrame();
	}
}


bool
BView::RemoveChild(BView* child)
{
	if (child == NULL || child->fParent != this)
		return false;
	if (child->fWindow != NULL) {
		child->InvalidateFrame();
		child->DetachFrom();
	}
	fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
	child->fParent = NULL;
	return true;
}


bool
BView::RemoveSelf()
{
	if (fParent != NULL)
		return fParent->RemoveChild(this);
	if (fWindow != NULL)
		return fWindow->RemoveChild(this);
	return false;
}


int32
BView::CountChildren() const
{
	return int32(fChildren.size());
}


BView*
BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= int32(fChildren.size()))
		return NULL;
	return fChildren[index];
}


BView*
BView::NextSibling() const
{
	if (fParent == NULL) {
		if (fWindow == NULL)
			return NULL;
		for (int32 i = 0; i < fWindow->CountChildren() - 1; i++) {
			if (fWindow->ChildAt(i) == this)
				return fWindow->ChildAt(i + 1);
		}
		return NULL;
	}
	auto found = std::find(fParent->fChildren.begin(), fParent->fChildren.end(),
		this);
	if (found == fParent->fChildren.end()
		|| found + 1 == fParent->fChildren.end())
		return NULL;
	return *(found + 1);
}


BView*
BView::PreviousSibling() const
{
	if (fParent == NULL) {
		if (fWindow == NULL)
			return NULL;
		for (int32 i = 1; i < fWindow->CountChildren(); i++) {
			if (fWindow->ChildAt(i) == this)
				return fWindow->ChildAt(i - 1);
		}
		return NULL;
	}
	auto found = std::find(fParent->fChildren.begin(), fParent->fChildren.end(),
		this);
	if (found == fParent->fChildren.begin()
		|| found == fParent->fChildren.end())
		return NULL;
	return *(found - 1);
}


BView*
BView::Parent() const
{
	return fParent;
}


BWindow*
BView::Window() const
{
	return fWindow;
}


BView*
BView::FindView(const char* name) const
{
	if (name == NULL)
		return NULL;
	if (Name() != NULL && strcmp(Name(), name) == 0)
		return const_cast<BView*>(this);
	for (BView* child : fChildren) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return NULL;
}


void
BView::AttachTo(BWindow* window)
{
	fWindow = window;
	window->AddHandler(this);
	SetNextHandler(fParent != NULL ? static_cast<BHandler*>(fParent)
								   : static_cast<BHandler*>(window));
	AttachedToWindow();
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->AttachTo(window);
	AllAttached();
}


void
BView::DetachFrom()
{
	DetachedFromWindow();
	for (BView* child : fChildren)
		child->DetachFrom();
	AllDetached();
	fWindow->ViewDetached(this);
	fWindow->RemoveHandler(this);
	SetNextHandler(NULL);
	fWindow = NULL;
}


// #pragma mark - Geometry


BRect
BView::Frame() const
{
	return fFrame;
}


BRect
BView::Bounds() const
{
	return BRect(fOrigin.x, fOrigin.y, fOrigin.x + fFrame.Width(),
		fOrigin.y + fFrame.Height());
}


void
BView::InvalidateFrame()
{
	if (fWindow == NULL)
		return;
	BRect area = ConvertToWindow(Bounds());
	if (fParent != NULL)
		area = area & ViewDrawing::VisibleRect(fParent);
	fWindow->InvalidateWindowRect(area);
}


void
BView::SetFrame(BRect frame)
{
	if (frame == fFrame)
		return;
	BRect old = fFrame;
	InvalidateFrame();
	fFrame = frame;
	if (fWindow != NULL)
		fWindow->Surface()->GeometryChanged();
	InvalidateFrame();

	float dx = frame.Width() - old.Width();
	float dy = frame.Height() - old.Height();
	if (dx != 0 || dy != 0) {
		for (size_t i = 0; i < fChildren.size(); i++)
			fChildren[i]->ParentResized(dx, dy);
	}
	if ((fFlags & B_FRAME_EVENTS) != 0) {
		if (frame.LeftTop() != old.LeftTop())
			FrameMoved(frame.LeftTop());
		if (dx != 0 || dy != 0)
			FrameResized(frame.Width(), frame.Height());
	}
}


void
BView::ParentResized(float dx, float dy)
{
	BRect frame = fFrame;
	switch (fResizingMode & _B_FOLLOW_H_MASK) {
		case B_FOLLOW_RIGHT:
			frame.OffsetBy(dx, 0);
			break;
		case B_FOLLOW_LEFT_RIGHT:
			frame.right += dx;
			break;
		case B_FOLLOW_H_CENTER:
			frame.OffsetBy(dx / 2, 0);
			break;
	}
	switch (fResizingMode & _B_FOLLOW_V_MASK) {
		case B_FOLLOW_BOTTOM:
			frame.OffsetBy(0, dy);
			break;
		case B_FOLLOW_TOP_BOTTOM:
			frame.bottom += dy;
			break;
		case B_FOLLOW_V_CENTER:
			frame.OffsetBy(0, dy / 2);
			break;
	}
	SetFrame(frame);
}


void
BView::MoveTo(BPoint where)
{
	SetFrame(fFrame.OffsetToCopy(where.x, where.y));
}


void
BView::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}


void
BView::MoveBy(float dx, float dy)
{
	MoveTo(fFrame.left + dx, fFrame.top + dy);
}


void
BView::ResizeTo(float width, float height)
{
	SetFrame(BRect(fFrame.left, fFrame.top, fFrame.left + width,
		fFrame.top + height));
}


void
BView::ResizeBy(float dx, float dy)
{
	ResizeTo(fFrame.Width() + dx, fFrame.Height() + dy);
}


void
BView::ScrollTo(BPoint where)
{
	if (where == fOrigin)
		return;
	fOrigin = where;
	if (fWindow != NULL) {
		fWindow->Surface()->GeometryChanged();
		InvalidateFrame();
	}
}


void
BView::ScrollBy(float dx, float dy)
{
	ScrollTo(BPoint(fOrigin.x + dx, fOrigin.y + dy));
}


uint32
BView::ResizingMode() const
{
	return fResizingMode;
}


void
BView::SetResizingMode(uint32 mode)
{
	fResizingMode = mode;
}


uint32
BView::Flags() const
{
	return fFlags;
}


void
BView::Hide()
{
	if (fHidden)
		return;
	InvalidateFrame();
	fHidden = true;
	if (fWindow != NULL)
		fWindow->Surface()->GeometryChanged();
}


void
BView::Show()
{
	if (!fHidden)
		return;
	fHidden = false;
	if (fWindow != NULL)
		fWindow->Surface()->GeometryChanged();
	InvalidateFrame();
}


bool
BView::IsHidden() const
{
	for (const BView* view = this; view != NULL; view = view->fParent) {
		if (view->fHidden)
			return true;
	}
	return fWindow != NULL && fWindow->IsHidden();
}


BView*
BView::ViewAt(BPoint point)
{
	// point is in the parent's coordinates.
	if (fHidden || !fFrame.Contains(point))
		return NULL;
	BPoint own = ConvertFromParent(point);
	for (auto child = fChildren.rbegin(); child != fChildren.rend(); child++) {
		if (BView* found = (*child)->ViewAt(own))
			return found;
	}
	return this;
}


// #pragma mark - Conversions


void
BView::ConvertToParent(BPoint* point) const
{
	*point = ConvertToParent(*point);
}


BPoint
BView::ConvertToParent(BPoint point) const
{
	return BPoint(point.x - fOrigin.x + fFrame.left,
		point.y - fOrigin.y + fFrame.top);
}


void
BView::ConvertFromParent(BPoint* point) const
{
	*point = ConvertFromParent(*point);
}


BPoint
BView::ConvertFromParent(BPoint point) const
{
	return BPoint(point.x - fFrame.left + fOrigin.x,
		point.y - fFrame.top + fOrigin.y);
}


BPoint
BView::ConvertToWindow(BPoint point) const
{
	for (const BView* view = this; view != NULL; view = view->fParent)
		point = view->ConvertToParent(point);
	return point;
}


BPoint
BView::ConvertFromWindow(BPoint point) const
{
	if (fParent != NULL)
		point = fParent->ConvertFromWindow(point);
	return ConvertFromParent(point);
}


BRect
BView::ConvertToWindow(BRect rect) const
{
	return BRect(ConvertToWindow(rect.LeftTop()),
		ConvertToWindow(rect.RightBottom()));
}


void
BView::ConvertToScreen(BPoint* point) const
{
	*point = ConvertToScreen(*point);
}


BPoint
BView::ConvertToScreen(BPoint point) const
{
	point = ConvertToWindow(point);
	if (fWindow != NULL)
		point = fWindow->ConvertToScreen(point);
	return point;
}


void
BView::ConvertFromScreen(BPoint* point) const
{
	*point = ConvertFromScreen(*point);
}


BPoint
BView::ConvertFromScreen(BPoint point) const
{
	if (fWindow != NULL)
		point = fWindow->ConvertFromScreen(point);
	return ConvertFromWindow(point);
}


BRect
BView::ConvertToScreen(BRect rect) const
{
	return BRect(ConvertToScreen(rect.LeftTop()),
		ConvertToScreen(rect.RightBottom()));
}


BRect
BView::ConvertFromScreen(BRect rect) const
{
	return BRect(ConvertFromScreen(rect.LeftTop()),
		ConvertFromScreen(rect.RightBottom()));
}


// #pragma mark - Redrawing and input


void
BView::Invalidate()
{
	Invalidate(Bounds());
}


void
BView::Invalidate(BRect rect)
{
	if (fWindow == NULL || fHidden)
		return;
	rect = rect & Bounds();
	if (!rect.IsValid())
		return;
	BRect area = ConvertToWindow(rect);
	if (fParent != NULL)
		area = area & ViewDrawing::VisibleRect(fParent);
	fWindow->InvalidateWindowRect(area);
}


bool
BView::IsFocus() const
{
	return fWindow != NULL && fWindow->CurrentFocus() == this;
}


void
BView::GetMouse(BPoint* location, uint32* buttons, bool)
{
	BPoint where(0, 0);
	uint32 down = 0;
	if (fWindow != NULL)
		fWindow->LastMouse(&where, &down);
	if (location != NULL)
		*location = ConvertFromWindow(where);
	if (buttons != NULL)
		*buttons = down;
}


status_t
BView::SetMouseEventMask(uint32 mask, uint32 options)
{
	(void)options;
	fEventMask = mask;
	if (fWindow == NULL)
		return B_ERROR;
	if ((mask & B_POINTER_EVENTS) != 0)
		fWindow->SetMouseView(this);
	return B_OK;
}


// #pragma mark - Colours and state


void
BView::SetViewColor(rgb_color color)
{
	fViewColor = color;
}


void
BView::SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	SetViewColor(make_color(red, green, blue, alpha));
}


rgb_color
BView::ViewColor() const
{
	return fViewColor;
}


void
BView::SetHighColor(rgb_color color)
{
	fState->high = color;
}


void
BView::SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	SetHighColor(make_color(red, green, blue, alpha));
}


rgb_color
BView::HighColor() const
{
	return fState->high;
}


void
BView::SetLowColor(rgb_color color)
{
	fState->low = color;
}


void
BView::SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha)
{
	SetLowColor(make_color(red, green, blue, alpha));
}


rgb_color
BView::LowColor() const
{
	return fState->low;
}


void
BView::SetDrawingMode(drawing_mode mode)
{
	fState->mode = mode;
}


drawing_mode
BView::DrawingMode() const
{
	return fState->mode;
}


void
BView::SetPenSize(float size)
{
	fState->penSize = size > 0 ? size : 1;
}


float
BView::PenSize() const
{
	return fState->penSize;
}


void
BView::MovePenTo(BPoint point)
{
	fState->pen = point;
}


void
BView::MovePenTo(float x, float y)
{
	fState->pen.Set(x, y);
}


void
BView::MovePenBy(float dx, float dy)
{
	fState->pen.x += dx;
	fState->pen.y += dy;
}


BPoint
BView::PenLocation() const
{
	return fState->pen;
}


void
BView::PushState()
{
	fSavedStates.push_back(new State(*fState));
}


void
BView::PopState()
{
	if (fSavedStates.empty())
		return;
	bool clipChanged = fState->hasClip || fSavedStates.back()->hasClip;
	delete fState;
	fState = fSavedStates.back();
	fSavedStates.pop_back();
	if (clipChanged && fWindow != NULL)
		fWindow->Surface()->GeometryChanged();
}


void
BView::ClipToRect(BRect rect)
{
	fState->clip = fState->hasClip ? fState->clip & rect : rect;
	fState->hasClip = true;
	if (fWindow != NULL)
		fWindow->Surface()->GeometryChanged();
}


bool
BView::CurrentClip(BRect* clip) const
{
	if (!fState->hasClip)
		return false;
	*clip = fState->clip;
	return true;
}


// #pragma mark - Fonts and text


void
BView::GetFont(BFont* font) const
{
	if (font != NULL)
		*font = fState->font;
}


void
BView::SetFontSize(float size)
{
	fState->font.SetSize(size);
}


void
BView::GetFontHeight(font_height* height) const
{
	fState->font.GetHeight(height);
}


float
BView::StringWidth(const char* string) const
{
	return fState->font.StringWidth(string);
}


float
BView::StringWidth(const char* string, int32 length) const
{
	return fState->font.StringWidth(string, length);
}


void
BView::TruncateString(BString* inOut, uint32 mode, float width) const
{
	fState->font.TruncateString(inOut, mode, width);
}


// #pragma mark - Drawing


#define DRAWING_CONTEXT(context) \
	if (fWindow == NULL) \
		return; \
	WindowSurface::Scope scope(fWindow->Surface(), this); \
	cairo_t* context = scope.Context(); \
	if (context == NULL) \
		return; \
	SetSource(context, fState->high, fState->mode)


void
BView::StrokeLine(BPoint start, BPoint end)
{
	fState->pen = end;
	DRAWING_CONTEXT(context);
	cairo_set_line_width(context, fState->penSize);
	cairo_set_line_cap(context, CAIRO_LINE_CAP_SQUARE);
	cairo_move_to(context, start.x + 0.5, start.y + 0.5);
	cairo_line_to(context, end.x + 0.5, end.y + 0.5);
	cairo_stroke(context);
}


void
BView::StrokeLine(BPoint end)
{
	StrokeLine(fState->pen, end);
}


void
BView::StrokeRect(BRect rect)
{
	if (!rect.IsValid())
		return;
	DRAWING_CONTEXT(context);
	cairo_set_line_width(context, fState->penSize);
	cairo_set_line_join(context, CAIRO_LINE_JOIN_MITER);
	cairo_rectangle(context, rect.left + 0.5, rect.top + 0.5, rect.Width(),
		rect.Height());
	cairo_stroke(context);
}


void
BView::FillRect(BRect rect)
{
	if (!rect.IsValid())
		return;
	DRAWING_CONTEXT(context);
	cairo_rectangle(context, rect.left, rect.top, rect.Width() + 1,
		rect.Height() + 1);
	cairo_fill(context);
}


void
BView::StrokeRoundRect(BRect rect, float xRadius, float yRadius)
{
	if (!rect.IsValid())
		return;
	DRAWING_CONTEXT(context);
	cairo_set_line_width(context, fState->penSize);
	RoundRectPath(context, rect.left + 0.5, rect.top + 0.5, rect.Width(),
		rect.Height(), xRadius, yRadius);
	cairo_stroke(context);
}


void
BView::FillRoundRect(BRect rect, float xRadius, float yRadius)
{
	if (!rect.IsValid())
		return;
	DRAWING_CONTEXT(context);
	RoundRectPath(context, rect.left, rect.top, rect.Width() + 1,
		rect.Height() + 1, xRadius, yRadius);
	cairo_fill(context);
}


void
BView::StrokeEllipse(BRect rect)
{
	StrokeEllipse(BPoint((rect.left + rect.right) / 2,
					  (rect.top + rect.bottom) / 2),
		rect.Width() / 2, rect.Height() / 2);
}


void
BView::FillEllipse(BRect rect)
{
	if (!rect.IsValid())
		return;
	DRAWING_CONTEXT(context);
	EllipsePath(context, (rect.left + rect.right + 1) / 2.0,
		(rect.top + rect.bottom + 1) / 2.0, (rect.Width() + 1) / 2.0,
		(rect.Height() + 1) / 2.0);
	cairo_fill(context);
}


void
BView::StrokeEllipse(BPoint center, float xRadius, float yRadius)
{
	DRAWING_CONTEXT(context);
	cairo_set_line_width(context, fState->penSize);
	EllipsePath(context, center.x + 0.5, center.y + 0.5, xRadius, yRadius);
	cairo_stroke(context);
}


void
BView::FillEllipse(BPoint center, float xRadius, float yRadius)
{
	DRAWING_CONTEXT(context);
	EllipsePath(context, center.x + 0.5, center.y + 0.5, xRadius + 0.5,
		yRadius + 0.5);
	cairo_fill(context);
}


void
BView::StrokeTriangle(BPoint a, BPoint b, BPoint c)
{
	BPoint points[3] = {a, b, c};
	StrokePolygon(points, 3, true);
}


void
BView::FillTriangle(BPoint a, BPoint b, BPoint c)
{
	BPoint points[3] = {a, b, c};
	FillPolygon(points, 3);
}


void
BView::StrokePolygon(const BPoint* points, int32 count, bool closed)
{
	if (points == NULL || count < 2)
		return;
	DRAWING_CONTEXT(context);
	cairo_set_line_width(context, fState->penSize);
	cairo_move_to(context, points[0].x + 0.5, points[0].y + 0.5);
	for (int32 i = 1; i < count; i++)
		cairo_line_to(context, points[i].x + 0.5, points[i].y + 0.5);
	if (closed)
		cairo_close_path(context);
	cairo_stroke(context);
}


void
BView::FillPolygon(const BPoint* points, int32 count)
{
	if (points == NULL || count < 3)
		return;
	DRAWING_CONTEXT(context);
	// Through the pixel centres, widened by half a pixel so edges are
	// covered as the outline would cover them.
	cairo_move_to(context, points[0].x + 0.5, points[0].y + 0.5);
	for (int32 i = 1; i < count; i++)
		cairo_line_to(context, points[i].x + 0.5, points[i].y + 0.5);
	cairo_close_path(context);
	cairo_fill_preserve(context);
	cairo_set_line_width(context, 1);
	cairo_stroke(context);
}


void
BView::DrawString(const char* string)
{
	if (string == NULL)
		return;
	DrawString(string, int32(strlen(string)), fState->pen);
}


void
BView::DrawString(const char* string, BPoint where)
{
	if (string == NULL)
		return;
	DrawString(string, int32(strlen(string)), where);
}


void
BView::DrawString(const char* string, int32 length, BPoint where)
{
	if (string == NULL || length <= 0)
		return;
	length = int32(strnlen(string, length));
	TextLayout& text = TextLayout::ForThisThread();
	WindowSurface::Scope scope(fWindow != NULL ? fWindow->Surface() : NULL,
		this);
	cairo_t* context = scope.Context();
	float width;
	if (context != NULL) {
		SetSource(context, fState->high, fState->mode);
		width = text.Draw(context, fState->font, string, length, where.x,
			where.y);
	} else
		width = text.Width(fState->font, string, length);
	fState->pen.Set(where.x + width, where.y);
}


void
BView::Flush() const
{
	if (fWindow != NULL && fWindow->IsLocked())
		fWindow->UpdateIfNeeded();
}


void
BView::Sync() const
{
	Flush();
}


// #pragma mark - Drawing the tree


void
BView::DrawTree(ViewDrawing& drawing, BRect windowUpdate)
{
	if (fHidden)
		return;
	BRect visible = ViewDrawing::VisibleRect(this);
	BRect area = visible & windowUpdate;
	if (!area.IsValid())
		return;
	BRect update = BRect(ConvertFromWindow(area.LeftTop()),
		ConvertFromWindow(area.RightBottom()));

	if (fViewColor != B_TRANSPARENT_COLOR) {
		if (cairo_t* context = drawing.Begin(this)) {
			SetSource(context, fViewColor, B_OP_COPY);
			cairo_rectangle(context, update.left, update.top,
				update.Width() + 1, update.Height() + 1);
			cairo_fill(context);
		}
	}
	if ((fFlags & B_WILL_DRAW) != 0) {
		Draw(update);
		// A clip set inside Draw() ends with it.
		if (fState->hasClip && fSavedStates.empty()) {
			fState->hasClip = false;
		}
		drawing.Reset();
	}
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->DrawTree(drawing, area);
	if ((fFlags & B_WILL_DRAW) != 0 && !fChildren.empty()) {
		drawing.Reset();
		DrawAfterChildren(update);
		drawing.Reset();
	}
}


void
BView::CollectNavigable(std::vector<BView*>* views, uint32 flag)
{
	if (fHidden)
		return;
	if (flag == 0 || (fFlags & flag) != 0)
		views->push_back(this);
	for (BView* child : fChildren)
		child->CollectNavigable(views, flag);
}
