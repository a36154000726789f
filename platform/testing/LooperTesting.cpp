#include <LooperTesting.h>


status_t
LooperTesting::WaitForLooper(BLooper* looper, bigtime_t timeout)
{
	if (looper == NULL)
		return B_BAD_VALUE;
	return looper->WaitForQueue(timeout);
}
