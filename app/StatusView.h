#ifndef RAYDRIFT_STATUS_VIEW_H
#define RAYDRIFT_STATUS_VIEW_H

#include <String.h>
#include <View.h>

// What the status bar says, gathered by the window at each pulse.
struct CaptureStatus {
	CaptureStatus();

	// The device or the file; empty when there is neither.
	BString fSource;
	bool fCapturing;
	bool fFromDevice;
	int32 fListed;
	bool fFiltered;
	int32 fShown;
	// Frames the window's queue refused during the capture.
	int64 fRefused;
	// Frames the driver lost below the reader; unknown when it keeps no
	// count.
	bool fDroppedKnown;
	uint64 fDropped;
	// Frames over the last second.
	int64 fRate;
	bool fPaused;
};

// The line at the bottom of the main window.
class StatusView : public BView {
public:
	// The frame's height is the bar's own (Height()).
	explicit StatusView(BRect frame);

	static float Height();
	static BString Format(const CaptureStatus& status);

	// Redraws only when the text changed.
	void SetStatus(const CaptureStatus& status);
	const char* Text() const
	{
		return fText.String();
	}

	virtual void Draw(BRect updateRect);
	virtual void FrameResized(float newWidth, float newHeight);

private:
	BString fText;
};

#endif
