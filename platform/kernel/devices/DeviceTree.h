#ifndef _DEVICE_TREE_H
#define _DEVICE_TREE_H

#include <DeviceDriver.h>

#include <memory>
#include <string>
#include <vector>

// What /dev/net holds: driver directories and plain entries, listed in the
// order they were added. A tree made missing stands for a machine without
// /dev/net at all.
class DeviceTree {
public:
	struct Node {
		std::string fName;
		// Null for a plain entry, which is not a directory.
		std::shared_ptr<DeviceDriver> fDriver;
	};

	DeviceTree();

	DeviceTree& AddDriver(std::shared_ptr<DeviceDriver> driver);
	DeviceTree& AddPlainEntry(const char* name);
	DeviceTree& SetMissing(bool missing = true);

	// B_OK, or why the tree cannot be published: an empty name, one with a
	// '/', "." or "..", one longer than a file name may be, or a duplicate.
	status_t Check() const;

	const std::vector<Node>& Nodes() const;
	bool IsMissing() const;

	static status_t CheckName(const std::string& name);

private:
	std::vector<Node> fNodes;
	bool fMissing;
};

#endif
