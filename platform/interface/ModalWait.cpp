/*
 * Blocks until a condition holds, redrawing the calling window about every 16 ms.
 */
#include "ModalWait.h"

#include <Window.h>

#include <chrono>


void
WaitKeepingCallerDrawn(std::unique_lock<std::mutex>& lock,
	std::condition_variable& changed, const std::function<bool()>& done)
{
	BWindow* caller = dynamic_cast<BWindow*>(
		BLooper::LooperForThread(find_thread(NULL)));
	if (caller == NULL) {
		changed.wait(lock, done);
		return;
	}
	while (!done()) {
		changed.wait_for(lock, std::chrono::milliseconds(16));
		if (done())
			break;
		// Released while drawing, so another thread can take it and make done() true.
		lock.unlock();
		if (caller->Lock()) {
			caller->UpdateIfNeeded();
			caller->Unlock();
		}
		lock.lock();
	}
}
