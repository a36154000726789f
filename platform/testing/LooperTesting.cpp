#include <LooperTesting.h>

#include <LooperRegistry.h>
#include <MessageQueue.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>

namespace {

// Shared by the waiting test and the marker in the queue: either may be
// gone first.
struct DrainState {
	enum {
		kPending,
		kHandled,
		kDropped
	};

	std::mutex fLock;
	std::condition_variable fChanged;
	int fState = kPending;
};


class DrainMarker : public MessageQueue::Marker {
public:
	explicit DrainMarker(std::shared_ptr<DrainState> state) :
		fState(std::move(state))
	{
	}

	void Reached(bool reached) override
	{
		std::lock_guard<std::mutex> lock(fState->fLock);
		fState->fState = reached ? DrainState::kHandled : DrainState::kDropped;
		fState->fChanged.notify_all();
	}

private:
	std::shared_ptr<DrainState> fState;
};


// With the registry's lock held.
bool
IsRegistered(LooperRegistry& registry, const BLooper* looper)
{
	for (int32 i = 0; i < registry.CountLoopers(); i++) {
		if (registry.LooperAt(i) == looper)
			return true;
	}
	return false;
}

}


status_t
LooperTesting::WaitForLooper(BLooper* looper, bigtime_t timeout)
{
	if (looper == NULL)
		return B_BAD_VALUE;

	std::shared_ptr<DrainState> state(new (std::nothrow) DrainState);
	if (!state)
		return B_NO_MEMORY;
	DrainMarker* marker = new (std::nothrow) DrainMarker(state);
	if (marker == NULL)
		return B_NO_MEMORY;

	status_t status;
	{
		// Under the registry's lock, which a looper's deletion waits for:
		// the looper may be one that quit before the call.
		LooperRegistry& registry = LooperRegistry::Default();
		std::lock_guard<std::mutex> lock(registry.Lock());
		if (!IsRegistered(registry, looper))
			status = B_CANCELED;
		else if (find_thread(NULL) == looper->Thread())
			status = B_WOULD_BLOCK;
		else {
			// The queue takes the marker, whatever it answers.
			status = looper->Enqueue(marker, looper, false, NULL, false);
			marker = NULL;
		}
	}
	delete marker;
	// From here on the looper may be gone; only the state is used.
	if (status != B_OK)
		return status;

	std::unique_lock<std::mutex> lock(state->fLock);
	auto done = [&state] { return state->fState != DrainState::kPending; };
	if (timeout == B_INFINITE_TIMEOUT)
		state->fChanged.wait(lock, done);
	else {
		state->fChanged.wait_for(lock,
			std::chrono::microseconds(timeout > 0 ? timeout : 0), done);
	}
	switch (state->fState) {
		case DrainState::kHandled:
			return B_OK;
		case DrainState::kDropped:
			return B_CANCELED;
		default:
			return B_TIMED_OUT;
	}
}


BMessenger
LooperTesting::MessengerIfLive(const BLooper* looper)
{
	// A looper leaves the registry under its lock before its memory goes,
	// so while the lock is held a looper found there can be followed.
	LooperRegistry& registry = LooperRegistry::Default();
	std::lock_guard<std::mutex> lock(registry.Lock());
	return IsRegistered(registry, looper) ? BMessenger(looper) : BMessenger();
}
