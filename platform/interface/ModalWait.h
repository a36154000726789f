#ifndef RAYDRIFT_MODAL_WAIT_H
#define RAYDRIFT_MODAL_WAIT_H

#include <condition_variable>
#include <functional>
#include <mutex>

// Waits until done() holds, lock held while it is tested. When the caller
// is a window's thread, that window is drawn every refresh meanwhile, so a
// synchronous alert or menu does not freeze the window that opened it.
void WaitKeepingCallerDrawn(std::unique_lock<std::mutex>& lock,
	std::condition_variable& changed, const std::function<bool()>& done);

#endif
