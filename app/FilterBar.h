#ifndef RAYDRIFT_FILTER_BAR_H
#define RAYDRIFT_FILTER_BAR_H

#include <String.h>
#include <View.h>

class BTextControl;

// The filter field above the packet list. Enter sends FILTER_APPLY and
// Escape FILTER_CLEAR to the window; an expression that did not compile is
// framed in red with libpcap's message beside it.
class FilterBar : public BView {
public:
	// The frame's height is the bar's own (Height()).
	explicit FilterBar(BRect frame);

	static float Height();

	const char* Text() const;
	void SetText(const char* text);
	// NULL or empty: the expression is fine.
	void SetError(const char* message);
	const char* Error() const
	{
		return fError.String();
	}
	// Puts the caret in the field with its text selected.
	void Edit();

	virtual void Draw(BRect updateRect);
	virtual void DrawAfterChildren(BRect updateRect);
	virtual void FrameResized(float newWidth, float newHeight);

private:
	BRect MessageFrame() const;

	BTextControl* fField;
	BString fError;
};

#endif
