#ifndef _STATUS_BAR_H
#define _STATUS_BAR_H

#include <String.h>
#include <View.h>

// A bar that fills from the left as its value grows from 0 to its maximum
// (100 unless set). Over the bar's left end stand the label and the text,
// over its right end the trailing text and the trailing label. The value is
// kept within 0 and the maximum, and the bar is invalidated only when what
// it shows changes, so it may be updated far more often than it is drawn.
// It also takes B_UPDATE_STATUS_BAR ("delta" float, "text" and
// "trailing_text" strings, each optional) and B_RESET_STATUS_BAR ("label",
// "trailing_label").
class BStatusBar : public BView {
public:
	BStatusBar(BRect frame, const char* name, const char* label = NULL,
		const char* trailingLabel = NULL);
	virtual ~BStatusBar();

	virtual void AttachedToWindow();
	virtual void Draw(BRect updateRect);
	virtual void MessageReceived(BMessage* message);
	// The frame's width, and the height of a line of text over the bar.
	virtual void GetPreferredSize(float* width, float* height);

	virtual void SetBarColor(rgb_color color);
	rgb_color BarColor() const;
	// The bar keeps to the view's bottom edge; the view keeps its frame.
	virtual void SetBarHeight(float height);
	float BarHeight() const;

	virtual void SetText(const char* text);
	const char* Text() const;
	virtual void SetTrailingText(const char* text);
	const char* TrailingText() const;
	const char* Label() const;
	const char* TrailingLabel() const;

	// A maximum of 0 or less leaves the bar empty; NaN changes nothing.
	virtual void SetMaxValue(float max);
	float MaxValue() const;
	float CurrentValue() const;

	// Adds delta to the value, or sets it; a NULL text leaves that text as
	// it is.
	virtual void Update(float delta, const char* text = NULL,
		const char* trailingText = NULL);
	virtual void SetTo(float value, const char* text = NULL,
		const char* trailingText = NULL);
	// Value 0, maximum 100, no texts, and the labels given.
	virtual void Reset(const char* label = NULL,
		const char* trailingLabel = NULL);

private:
	BRect BarFrame() const;
	BRect TextFrame() const;
	float TextLineHeight() const;
	// The width in pixels of the filled part for the value.
	int32 FilledWidth(float value) const;
	void Change(float value, const char* text, const char* trailingText);
	void ChangeValue(float value);
	void ChangeText(BString* which, const char* text);

	BString fLabel;
	BString fTrailingLabel;
	BString fText;
	BString fTrailingText;
	float fValue;
	float fMax;
	float fBarHeight;
	rgb_color fBarColor;
};

#endif
