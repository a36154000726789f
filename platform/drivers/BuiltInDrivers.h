#ifndef _BUILT_IN_DRIVERS_H
#define _BUILT_IN_DRIVERS_H

#include <DeviceDriver.h>

#include <vector>

// The drivers the device manager publishes under /dev/net when no test has
// mounted a tree of its own. The caller owns the drivers.
std::vector<DeviceDriver*> make_built_in_drivers();

#endif
