#ifndef _DEVICE_TESTING_H
#define _DEVICE_TESTING_H

// Test device trees: mount scripted drivers under /dev/net in place of the
// built-in ones, and go back to the built-in drivers afterwards.
//
//	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
//	radio->AddDevice("0", DeviceScript().Frame(bytes, size).ThenBlock());
//	MountDeviceTree(DeviceTree().AddDriver(radio).AddPlainEntry("log"));
//	...
//	UnmountDeviceTree();
//
// The tree shares its drivers with the test, which reads their counters.
// A descriptor still open when the tree is unmounted keeps its driver.

#include <DeviceScript.h>
#include <DeviceTree.h>
#include <ScriptedDriver.h>

// B_OK, or the reason the tree was refused (a bad or duplicate name); a
// refused tree leaves the published one as it was.
status_t MountDeviceTree(const DeviceTree& tree);
void UnmountDeviceTree();

// Mounts a tree for the life of the object, for tests that may leave early.
class ScopedDeviceTree {
public:
	explicit ScopedDeviceTree(const DeviceTree& tree) :
		fStatus(MountDeviceTree(tree))
	{
	}

	~ScopedDeviceTree()
	{
		if (fStatus == B_OK)
			UnmountDeviceTree();
	}

	ScopedDeviceTree(const ScopedDeviceTree&) = delete;
	ScopedDeviceTree& operator=(const ScopedDeviceTree&) = delete;

	status_t InitCheck() const
	{
		return fStatus;
	}

private:
	status_t fStatus;
};

#endif
