#ifndef RAYDRIFT_THREAD_H
#define RAYDRIFT_THREAD_H

#include <OS.h>

// Ties one platform thread to one object: the thread runs Go(), and the
// destructor waits until it has ended. A thread never resumed ends without
// running any subclass body, and its destruction does not block.
class BThread {
public:
	BThread(bool suspended);
	virtual ~BThread();

	virtual int32 Go();

	status_t Suspend();
	status_t Resume();

	static int32 ThreadFunction(void* data);

	thread_id fThread;
};

#endif
