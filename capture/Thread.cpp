#include "capture/Thread.h"

BThread::BThread(bool suspended) :
	fThread(spawn_thread(ThreadFunction, nullptr, B_NORMAL_PRIORITY, this))
{
	if (!suspended)
		resume_thread(fThread);
}


BThread::~BThread()
{
	// A thread that never ran is ended by the wait without running its body.
	status_t exitValue;
	wait_for_thread(fThread, &exitValue);
}


int32
BThread::Go()
{
	return 0;
}


status_t
BThread::Suspend()
{
	return suspend_thread(fThread);
}


status_t
BThread::Resume()
{
	return resume_thread(fThread);
}


int32
BThread::ThreadFunction(void* data)
{
	return static_cast<BThread*>(data)->Go();
}
