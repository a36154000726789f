#ifndef RAYDRIFT_TESTS_APP_WATCH_FIXTURE_H
#define RAYDRIFT_TESTS_APP_WATCH_FIXTURE_H

#include "tests/app/AppFixture.h"

#include <Rect.h>

#include <string>

// The main window during a live capture from a scripted radio, with frames
// posted as the device reader posts them, and the status bar read after
// its next pulse (the kits' timers run on a manual clock).
class WatchTest : public AppTest {
protected:
	// The radio's rt0 follows the script; the status bar is shown.
	void StartCapture(bool scrollInView, const DeviceScript& script);
	// Frames as the device reader posts them, then waits for the window.
	void Arrive(int count, uint8 station = 2);
	// The row with the highest frame number is shown in full.
	bool NewestInView();
	// One pulse of the status bar, then its text.
	std::string Status();
	bool Paused();
	// In the window's coordinates.
	BRect ListFrame();
	float RowsTop();
	BPoint InRows();
	float BarX();
	// Ctrl+F, the expression typed over what was there, Enter.
	void Filter(const std::string& expression);
	// What the filter field says of its expression; empty when fine.
	std::string FilterError();
	// Frame numbers of the rows shown, in display order.
	std::vector<int32> ShownFrames();

	int fSequence = 1000;
};

#endif
