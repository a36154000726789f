#include "HeadlessDisplay.h"

#include "DisplayScale.h"

#include <atomic>
#include <chrono>

namespace {

const std::chrono::microseconds kRefreshPeriod(16667);
// Tests choose it before or between their windows; the display stays.
std::atomic<float> sScale(1);

}


HeadlessDisplay::HeadlessDisplay(BRect screen) :
	fWake(false),
	fStopping(false),
	fScreen(screen)
{
	fClock = std::thread(&HeadlessDisplay::Clock, this);
}


HeadlessDisplay::~HeadlessDisplay()
{
	Stop();
}


BRect
HeadlessDisplay::ScreenFrame()
{
	std::lock_guard<std::mutex> lock(fClockLock);
	return fScreen;
}


float
HeadlessDisplay::Scale()
{
	return sScale.load();
}


void
HeadlessDisplay::SetScale(float scale)
{
	sScale.store(DisplayScale::Clamp(scale));
}


void
HeadlessDisplay::SetScreenFrame(BRect frame)
{
	std::lock_guard<std::mutex> lock(fClockLock);
	fScreen = frame;
}


void
HeadlessDisplay::BackendAdd(Record&)
{
}
void
HeadlessDisplay::BackendRemove(Record&)
{
}
void
HeadlessDisplay::BackendShow(Record&)
{
}
void
HeadlessDisplay::BackendTitle(Record&)
{
}
void
HeadlessDisplay::BackendFrame(Record&)
{
}
// The record keeps the hints, where the testing interface reads them.
void
HeadlessDisplay::BackendHints(Record&)
{
}


void
HeadlessDisplay::BackendRaise(Record&)
{
}


void
HeadlessDisplay::BackendPresent(Record&, const std::vector<BRect>&)
{
	// The frame stays in the window's surface, where tests read it.
}


void
HeadlessDisplay::WakeForRefresh()
{
	std::lock_guard<std::mutex> lock(fClockLock);
	fWake = true;
	fClockWake.notify_one();
}


void
HeadlessDisplay::Stop()
{
	{
		std::lock_guard<std::mutex> lock(fClockLock);
		fStopping = true;
		fClockWake.notify_one();
	}
	if (fClock.joinable())
		fClock.join();
}


void
HeadlessDisplay::Clock()
{
	auto next = std::chrono::steady_clock::now();
	std::unique_lock<std::mutex> lock(fClockLock);
	while (true) {
		fClockWake.wait(lock, [this] { return fWake || fStopping; });
		if (fStopping)
			return;
		fWake = false;
		// Refreshes fall on the clock's ticks, however often windows ask.
		auto now = std::chrono::steady_clock::now();
		if (next < now)
			next = now;
		if (fClockWake.wait_until(lock, next, [this] { return fStopping; }))
			return;
		next += kRefreshPeriod;
		lock.unlock();
		PostRefreshes();
		lock.lock();
	}
}
