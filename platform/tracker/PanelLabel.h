#ifndef _PANEL_LABEL_H
#define _PANEL_LABEL_H

#include <View.h>

#include <string>

// One line of text in a panel, elided to fit: the current folder, or what
// went wrong.
class PanelLabel : public BView {
public:
	PanelLabel(BRect frame, const char* name, uint32 truncation,
		uint32 resizingMode);
	virtual ~PanelLabel();

	void SetText(const char* text);
	const char* Text() const;
	void SetTextColor(rgb_color color);

	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float newWidth, float newHeight);

private:
	std::string fText;
	// The text as drawn, elided to the width it was made for.
	std::string fShown;
	float fShownWidth;
	uint32 fTruncation;
	rgb_color fTextColor;
};

#endif
