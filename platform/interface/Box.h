#ifndef _BOX_H
#define _BOX_H

#include <View.h>

// A frame around a group of views, with an optional label in its top edge.
class BBox : public BView {
public:
	BBox(BRect frame, const char* name = NULL,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_FRAME_EVENTS | B_NAVIGABLE_JUMP,
		border_style border = B_FANCY_BORDER);
	virtual ~BBox();

	virtual void SetBorder(border_style border);
	border_style Border() const;
	void SetLabel(const char* label);
	const char* Label() const;
	// The area inside the border, in the box's coordinates.
	BRect InnerFrame();

	virtual void Draw(BRect updateRect);
	virtual void AttachedToWindow();
	virtual void FrameResized(float newWidth, float newHeight);

private:
	char* fLabel;
	border_style fBorder;
};

#endif
