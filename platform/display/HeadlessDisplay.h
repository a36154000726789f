#ifndef RAYDRIFT_HEADLESS_DISPLAY_H
#define RAYDRIFT_HEADLESS_DISPLAY_H

#include "Display.h"

#include <thread>

// The display without a screen: windows draw into their surfaces exactly as
// on a real one, refreshes come from a clock of its own at 60 a second, and
// input comes only from the testing interface. It stands in for the window
// manager too: a window shown becomes the active one.
class HeadlessDisplay : public Display {
public:
	explicit HeadlessDisplay(BRect screen);
	virtual ~HeadlessDisplay();

	virtual BRect ScreenFrame();
	// As SetScale last said, for every headless display; 1 until then.
	virtual float Scale();
	static void SetScale(float scale);
	virtual bool IsHeadless() const
	{
		return true;
	}
	void SetScreenFrame(BRect frame);

protected:
	virtual void BackendAdd(Record& record);
	virtual void BackendRemove(Record& record);
	virtual void BackendShow(Record& record);
	virtual void BackendTitle(Record& record);
	virtual void BackendFrame(Record& record);
	virtual void BackendHints(Record& record);
	virtual void BackendPresent(Record& record,
		const std::vector<BRect>& rects);
	virtual void BackendRaise(Record& record);
	virtual void WakeForRefresh();
	virtual void Stop();

private:
	void Clock();

	std::mutex fClockLock;
	std::condition_variable fClockWake;
	bool fWake;
	bool fStopping;
	BRect fScreen;
	std::thread fClock;
};

#endif
