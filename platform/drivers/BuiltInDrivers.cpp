#include "BuiltInDrivers.h"

#include "MonitorBridge.h"
#include "SimulatedRadio.h"


std::vector<DeviceDriver*>
make_built_in_drivers()
{
	// In the order of the supported-driver table.
	std::vector<DeviceDriver*> drivers;
	drivers.push_back(new MonitorBridge());
	drivers.push_back(new SimulatedRadio());
	return drivers;
}
