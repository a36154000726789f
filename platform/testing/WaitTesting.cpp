/*
 * Polls a predicate against a deadline on system_time(), sleeping between calls for an interval
 * that doubles from 50 up to 2000 microseconds.
 */
#include <WaitTesting.h>

#include <algorithm>

namespace {

const bigtime_t kFirstInterval = 50;
const bigtime_t kLongestInterval = 2000;
const bigtime_t kLongestTimeout = 60000000;

}


bool
WaitTesting::WaitUntil(const std::function<bool()>& predicate,
	bigtime_t timeout)
{
	timeout = std::clamp(timeout, bigtime_t(0), kLongestTimeout);
	bigtime_t deadline = system_time() + timeout;
	bigtime_t interval = kFirstInterval;
	while (!predicate()) {
		bigtime_t now = system_time();
		if (now >= deadline)
			return predicate();
		// Cut to the time left, so that the last sleep aims at the deadline.
		snooze(std::min(interval, deadline - now));
		interval = std::min(interval * 2, kLongestInterval);
	}
	return true;
}
