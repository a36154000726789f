#include <OS.h>

#include <cerrno>
#include <ctime>


static bigtime_t
ReadClock(clockid_t clock)
{
	timespec now;
	clock_gettime(clock, &now);
	return static_cast<bigtime_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}


status_t
snooze(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return B_OK;

	// Re-measured after each signal (suspension among them), so that
	// restarts do not stretch the sleep. nanosleep() rather than
	// clock_nanosleep(): sanitizers deliver deferred signals inside it.
	bigtime_t deadline = system_time() + microseconds;
	for (bigtime_t left = microseconds; left > 0;
		 left = deadline - system_time()) {
		timespec interval;
		interval.tv_sec = left / 1000000;
		interval.tv_nsec = (left % 1000000) * 1000;
		if (nanosleep(&interval, nullptr) == 0)
			break;
	}
	return B_OK;
}


bigtime_t
system_time()
{
	return ReadClock(CLOCK_MONOTONIC);
}


bigtime_t
real_time_clock_usecs()
{
	return ReadClock(CLOCK_REALTIME);
}


uint32
real_time_clock()
{
	return static_cast<uint32>(ReadClock(CLOCK_REALTIME) / 1000000);
}
