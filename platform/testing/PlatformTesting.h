#ifndef _PLATFORM_TESTING_H
#define _PLATFORM_TESTING_H

// The platform's testing interface, for tests only: wait until a condition
// holds, for loopers and for threads, mount scripted device trees under
// /dev/net, make the small-object allocator run out of memory.
#include <AllocatorTesting.h>
#include <DeviceTesting.h>
#include <LooperTesting.h>
#include <ThreadTesting.h>
#include <WaitTesting.h>

#endif
