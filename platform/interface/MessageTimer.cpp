#include "MessageTimer.h"

#include <OS.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Timer {
	BMessenger target;
	BMessage message;
	bigtime_t due;
	bigtime_t interval;
};


struct Timers {
	std::mutex lock;
	std::condition_variable changed;
	std::map<int32, Timer> timers;
	int32 nextId = 1;
	bool manual = false;
	bigtime_t manualNow = 0;
	bool threadStarted = false;
};


// Never destroyed: the thread may still wait on it while the process exits.
Timers&
TheTimers()
{
	static Timers* timers = new Timers;
	return *timers;
}


bigtime_t
Now(const Timers& timers)
{
	return timers.manual ? timers.manualNow : system_time();
}


typedef std::vector<std::pair<BMessenger, BMessage>> Due;


// Takes the timers due by now; those with an interval come again from now,
// so a thread held up does not post a burst to catch up.
void
TakeDue(Timers& timers, bigtime_t now, Due* due)
{
	for (auto timer = timers.timers.begin(); timer != timers.timers.end();) {
		if (timer->second.due > now) {
			timer++;
			continue;
		}
		due->emplace_back(timer->second.target, timer->second.message);
		if (timer->second.interval > 0) {
			bigtime_t next = timer->second.due + timer->second.interval;
			timer->second.due = next > now ? next
										   : now + timer->second.interval;
			timer++;
		} else
			timer = timers.timers.erase(timer);
	}
}


void
Post(Due& due)
{
	for (auto& [target, message] : due)
		target.SendMessage(&message);
}


void
Serve()
{
	Timers& timers = TheTimers();
	std::unique_lock<std::mutex> guard(timers.lock);
	while (true) {
		if (timers.manual || timers.timers.empty()) {
			timers.changed.wait(guard);
			continue;
		}
		bigtime_t next = timers.timers.begin()->second.due;
		for (const auto& [id, timer] : timers.timers)
			next = std::min(next, timer.due);
		bigtime_t now = system_time();
		if (next > now) {
			timers.changed.wait_for(guard,
				std::chrono::microseconds(next - now));
			continue;
		}
		Due due;
		TakeDue(timers, now, &due);
		// Posting never blocks, but takes the target's locks: not under
		// this one.
		guard.unlock();
		Post(due);
		guard.lock();
	}
}

}


int32
MessageTimer::Start(const BMessenger& target, const BMessage& message,
	bigtime_t delay, bigtime_t interval)
{
	if (!target.IsValid() || delay < 0 || interval < 0)
		return B_BAD_VALUE;
	Timers& timers = TheTimers();
	std::lock_guard<std::mutex> guard(timers.lock);
	if (!timers.threadStarted) {
		std::thread(Serve).detach();
		timers.threadStarted = true;
	}
	int32 id = timers.nextId++;
	timers.timers.emplace(id,
		Timer{target, message, Now(timers) + delay, interval});
	timers.changed.notify_all();
	return id;
}


void
MessageTimer::Cancel(int32 id)
{
	Timers& timers = TheTimers();
	std::lock_guard<std::mutex> guard(timers.lock);
	if (timers.timers.erase(id) > 0)
		timers.changed.notify_all();
}


void
MessageTimer::UseManualClock(bool manual)
{
	Timers& timers = TheTimers();
	std::lock_guard<std::mutex> guard(timers.lock);
	timers.manual = manual;
	timers.changed.notify_all();
}


int32
MessageTimer::Advance(bigtime_t delta)
{
	Timers& timers = TheTimers();
	Due due;
	{
		std::lock_guard<std::mutex> guard(timers.lock);
		if (!timers.manual || delta < 0)
			return 0;
		bigtime_t end = timers.manualNow + delta;
		// Step from one due time to the next, so a timer with a short
		// interval posts every time it falls due within delta.
		while (true) {
			bigtime_t next = end + 1;
			for (const auto& [id, timer] : timers.timers)
				next = std::min(next, timer.due);
			if (next > end)
				break;
			timers.manualNow = next;
			TakeDue(timers, next, &due);
		}
		timers.manualNow = end;
	}
	Post(due);
	return int32(due.size());
}


int32
MessageTimer::CountTimers()
{
	Timers& timers = TheTimers();
	std::lock_guard<std::mutex> guard(timers.lock);
	return int32(timers.timers.size());
}
