/*
 * Checks MonitorBridge against a temporary directory tree laid out like the kernel's list of
 * network interfaces, so no monitor hardware is needed. NetTree creates the tree and deletes it on
 * destruction. The tests pass its root to a bridge and compare what it publishes or refuses to
 * open.
 */
#include <MonitorBridge.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A stand-in for /sys/class/net: one folder per interface with its type.
class NetTree {
public:
	NetTree()
	{
		char pattern[] = "/tmp/raydrift-net-XXXXXX";
		fRoot = mkdtemp(pattern);
	}

	~NetTree()
	{
		std::filesystem::remove_all(fRoot);
	}

	void Add(const char* name, const char* type)
	{
		std::filesystem::create_directory(fRoot / name);
		if (type != nullptr)
			std::ofstream(fRoot / name / "type") << type;
	}

	void Remove(const char* name)
	{
		std::filesystem::remove_all(fRoot / name);
	}

	std::filesystem::path fRoot;
};

}


TEST(MonitorBridgeTest, PublishesMonitorInterfacesOnlyAndListsAfresh)
{
	NetTree tree;
	tree.Add("lo", "772\n");
	tree.Add("eth0", "1\n");
	tree.Add("wlan0mon", "803\n");
	tree.Add("wlan1", "801\n");
	tree.Add("wlan2", "8031\n");
	tree.Add("broken", "");
	tree.Add("untyped", nullptr);
	tree.Add("garbage", "radiotap\n");
	tree.Add("a0", "803");

	MonitorBridge bridge(tree.fRoot.c_str());
	EXPECT_STREQ(bridge.Name(), "wm3b2200bg");
	// Types 801 and 803 pass, with or without a newline; 8031 must not match by its prefix. The
	// list is sorted, since a0 was added last.
	EXPECT_EQ(bridge.PublishDevices(),
		(std::vector<std::string>{"a0", "wlan0mon", "wlan1"}));

	tree.Remove("wlan1");
	tree.Add("mon7", "801\n");
	EXPECT_EQ(bridge.PublishDevices(),
		(std::vector<std::string>{"a0", "mon7", "wlan0mon"}));
}


TEST(MonitorBridgeTest, MissingTreePublishesNothing)
{
	MonitorBridge bridge("/nonexistent/raydrift/net");
	EXPECT_TRUE(bridge.PublishDevices().empty());
}


TEST(MonitorBridgeTest, OpenRefusesWhatIsNotAMonitorInterface)
{
	NetTree tree;
	tree.Add("eth0", "1\n");
	tree.Add("ghost", "803\n");
	MonitorBridge bridge(tree.fRoot.c_str());
	// The name ghost has type 803 in the tree but no such network interface behind it, so a
	// matching type file is not enough.
	for (const char* name : {"eth0", "missing", "", "../eth0", ".",
			 "a-name-far-too-long-for-linux", "ghost"}) {
		std::unique_ptr<DeviceHandle> handle;
		EXPECT_EQ(bridge.Open(name, &handle), B_ENTRY_NOT_FOUND) << name;
		EXPECT_FALSE(handle) << name;
	}
}
