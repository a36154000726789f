#ifndef _PLATFORM_TESTING_H
#define _PLATFORM_TESTING_H

// The platform's testing interface, for tests only: wait for loopers, mount
// scripted device trees under /dev/net.
#include <DeviceTesting.h>
#include <LooperTesting.h>

#endif
