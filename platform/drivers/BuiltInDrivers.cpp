#include "MonitorBridge.h"
#include "SimulatedRadio.h"

#include <DeviceManager.h>

namespace {

// Ranked in the order of the supported-driver table.
const DeviceManager::BuiltInDriver sMonitorBridge(0,
	[]() -> DeviceDriver* { return new MonitorBridge(); });
const DeviceManager::BuiltInDriver sSimulatedRadio(1,
	[]() -> DeviceDriver* { return new SimulatedRadio(); });

}
