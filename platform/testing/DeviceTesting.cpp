/*
 * Swaps the default device manager between a test's tree and the built-in drivers.
 */
#include <DeviceTesting.h>

#include <DeviceManager.h>

status_t
MountDeviceTree(const DeviceTree& tree)
{
	return DeviceManager::Default()->Mount(tree);
}


void
UnmountDeviceTree()
{
	DeviceManager::Default()->MountBuiltInDrivers();
}
