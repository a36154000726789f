#ifndef _WAIT_TESTING_H
#define _WAIT_TESTING_H

#include <OS.h>

#include <functional>

// Waiting for a condition another thread brings about; never used by the
// system itself.
//
//	ASSERT_TRUE(WaitUntil([&] { return radio->CountReads() >= 4; }, kWait))
//		<< "the reader never made its fourth read";
namespace WaitTesting {

// Asks predicate until it holds and returns true; false once timeout has
// passed without it (asked once more at the end). Asks at once, then at
// growing intervals of up to a couple of milliseconds, so a condition met
// quickly is seen quickly and a long wait costs little. Never waits longer
// than the timeout, which is capped at a minute so no test hangs.
bool WaitUntil(const std::function<bool()>& predicate, bigtime_t timeout);

}

#endif
