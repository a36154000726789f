/*
 * Builds the list of drivers and plain entries that make up /dev/net, and checks it before it is
 * published. The adding calls accept anything and return the tree for chaining; Check is what
 * refuses bad or repeated names.
 */
#include <DeviceTree.h>

#include <set>

namespace {

// One byte less than B_FILE_NAME_LENGTH, for the terminating zero.
const size_t kMaxNameLength = 255;

}


DeviceTree::DeviceTree() :
	fMissing(false)
{
}


DeviceTree&
DeviceTree::AddDriver(std::shared_ptr<DeviceDriver> driver)
{
	Node node;
	// A null driver, or one without a name, leaves the name empty, which Check refuses with
	// B_BAD_VALUE.
	if (driver)
		node.fName = driver->Name() != nullptr ? driver->Name() : "";
	node.fDriver = std::move(driver);
	fNodes.push_back(std::move(node));
	return *this;
}


DeviceTree&
DeviceTree::AddPlainEntry(const char* name)
{
	Node node;
	node.fName = name != nullptr ? name : "";
	fNodes.push_back(std::move(node));
	return *this;
}


DeviceTree&
DeviceTree::SetMissing(bool missing)
{
	fMissing = missing;
	return *this;
}


status_t
DeviceTree::Check() const
{
	std::set<std::string> names;
	for (const Node& node : fNodes) {
		status_t status = CheckName(node.fName);
		if (status != B_OK)
			return status;
		if (!names.insert(node.fName).second)
			return B_NAME_IN_USE;

		if (!node.fDriver)
			continue;
		// A fresh set for each driver: two drivers may publish the same device name, one driver
		// may not.
		std::set<std::string> devices;
		for (const std::string& device : node.fDriver->PublishDevices()) {
			status = CheckName(device);
			if (status != B_OK)
				return status;
			if (!devices.insert(device).second)
				return B_NAME_IN_USE;
		}
	}
	return B_OK;
}


const std::vector<DeviceTree::Node>&
DeviceTree::Nodes() const
{
	return fNodes;
}


bool
DeviceTree::IsMissing() const
{
	return fMissing;
}


status_t
DeviceTree::CheckName(const std::string& name)
{
	// A std::string can hold a zero byte, where a C string would end early.
	if (name.empty() || name == "." || name == ".."
		|| name.find('/') != std::string::npos
		|| name.find('\0') != std::string::npos)
		return B_BAD_VALUE;
	if (name.size() > kMaxNameLength)
		return B_NAME_TOO_LONG;
	return B_OK;
}
