/*
 * Puts threads to sleep on a 32-bit word and wakes them through the raw futex system call, turning
 * errno into status codes and leaving the caller's errno untouched.
 */
#include <Futex.h>

#include <cerrno>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

static_assert(sizeof(std::atomic<int32>) == sizeof(int32)
	&& std::atomic<int32>::is_always_lock_free);


status_t
futex_wait(std::atomic<int32>* word, int32 expected, bigtime_t deadline)
{
	// FUTEX_WAIT_BITSET takes an absolute CLOCK_MONOTONIC deadline, which
	// is the clock system_time() reads, so retries never stretch the wait.
	timespec until;
	timespec* untilPointer = nullptr;
	if (deadline >= 0) {
		// A deadline of 2500000 becomes 2 seconds and 500000000 nanoseconds.
		until.tv_sec = deadline / 1000000;
		until.tv_nsec = (deadline % 1000000) * 1000;
		untilPointer = &until;
	}

	int savedErrno = errno;
	long result = syscall(SYS_futex, reinterpret_cast<int32*>(word),
		FUTEX_WAIT_BITSET | FUTEX_PRIVATE_FLAG, expected, untilPointer, nullptr,
		FUTEX_BITSET_MATCH_ANY);
	int error = errno;
	errno = savedErrno;

	// EAGAIN means the word had already changed when the kernel compared it, so the thread never
	// slept; callers test their word again either way.
	if (result == 0 || error == EAGAIN)
		return B_OK;
	if (error == ETIMEDOUT)
		return B_TIMED_OUT;
	if (error == EINTR)
		return B_INTERRUPTED;
	return B_ERROR;
}


void
futex_wake(std::atomic<int32>* word, int32 count)
{
	int savedErrno = errno;
	syscall(SYS_futex, reinterpret_cast<int32*>(word),
		FUTEX_WAKE | FUTEX_PRIVATE_FLAG, count, nullptr, nullptr, 0);
	errno = savedErrno;
}
