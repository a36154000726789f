// /dev/net as the storage kit shows it: the published device tree.

#include <DeviceTesting.h>
#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Returns the leaf names in the order the directory yields them, unsorted, so that callers can
// check the order itself. It uses EXPECT because ASSERT cannot be used in a function that returns
// a value.
std::vector<std::string>
Names(const char* path)
{
	BDirectory directory(path);
	EXPECT_EQ(B_OK, directory.InitCheck()) << path;
	directory.Rewind();
	std::vector<std::string> names;
	BEntry entry;
	while (directory.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		EXPECT_EQ(B_OK, entry.GetName(name));
		names.push_back(name);
	}
	return names;
}


// The capture's discovery: a directory by value, its entries prefixed with
// the driver's name.
void
GetDevices(BDirectory directory, const char* driver,
	std::vector<std::string>* devices)
{
	// Starts the copy at its first entry, wherever the caller's directory stood.
	directory.Rewind();
	BEntry entry;
	while (directory.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		entry.GetName(name);
		// Appends, so results of several calls add up: driver "rt25xx" with entry "1" gives
		// "rt25xx/1".
		devices->push_back(std::string(driver) + "/" + name);
	}
}


// Mounts a scripted tree of three drivers, one without devices, and a plain entry before each
// test.
class DevNetListingTest : public testing::Test {
protected:
	void SetUp() override
	{
		fBridge = std::make_shared<ScriptedDriver>("wm3b2200bg");
		fBridge->AddDevice("wlan0mon").AddDevice("tap1");
		fRadio = std::make_shared<ScriptedDriver>("rt25xx");
		// Added as "1" before "0", so a listing that sorted its names would fail.
		fRadio->AddDevice("1").AddDevice("0");
		fEmpty = std::make_shared<ScriptedDriver>("empty");
		ASSERT_EQ(B_OK,
			MountDeviceTree(DeviceTree()
								.AddDriver(fBridge)
								.AddPlainEntry("log")
								.AddDriver(fRadio)
								.AddDriver(fEmpty)));
	}

	void TearDown() override
	{
		// Also runs after a test that has already unmounted the tree itself.
		UnmountDeviceTree();
	}

	// Kept beside the mounted tree so that a test can add devices to a driver later.
	std::shared_ptr<ScriptedDriver> fBridge;
	std::shared_ptr<ScriptedDriver> fRadio;
	std::shared_ptr<ScriptedDriver> fEmpty;
};


TEST_F(DevNetListingTest, ListsTheTreeInPublishingOrder)
{
	EXPECT_EQ((std::vector<std::string>{"wm3b2200bg", "log", "rt25xx",
				  "empty"}),
		Names("/dev/net"));
	EXPECT_EQ((std::vector<std::string>{"wlan0mon", "tap1"}),
		Names("/dev/net/wm3b2200bg"));
	EXPECT_EQ((std::vector<std::string>{"1", "0"}), Names("/dev/net/rt25xx"));
	EXPECT_TRUE(Names("/dev/net/empty").empty());
	EXPECT_EQ(0, BDirectory("/dev/net/empty").CountEntries());
	// Counts direct entries only: three drivers and "log", not the devices below them.
	EXPECT_EQ(4, BDirectory("/dev/net").CountEntries());
	// Another spelling of the same directory.
	EXPECT_EQ(Names("/dev/net"), Names("/dev/./net/rt25xx/.."));
}


TEST_F(DevNetListingTest, EntriesAreWhatTheyArePublishedAs)
{
	struct Case {
		const char* path;
		bool exists;
		bool isDirectory;
		// Tells an entry that exists but cannot be opened as a directory from one that is missing.
		// The upper-case path checks that names are case-sensitive.
		status_t directoryStatus;
	} cases[] = {
		{"/dev/net", true, true, B_OK},
		{"/dev/net/rt25xx", true, true, B_OK},
		{"/dev/net/empty", true, true, B_OK},
		{"/dev/net/rt25xx/0", true, false, B_NOT_A_DIRECTORY},
		{"/dev/net/wm3b2200bg/tap1", true, false, B_NOT_A_DIRECTORY},
		{"/dev/net/log", true, false, B_NOT_A_DIRECTORY},
		{"/dev/net/rt25xx/7", false, false, B_ENTRY_NOT_FOUND},
		{"/dev/net/RT25XX", false, false, B_ENTRY_NOT_FOUND},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.path);
		BEntry entry(test.path);
		EXPECT_EQ(test.exists, entry.Exists());
		EXPECT_EQ(test.isDirectory, entry.IsDirectory());
		// Holds for devices too: they exist, yet are neither regular files nor directories.
		EXPECT_FALSE(entry.IsFile());
		EXPECT_FALSE(entry.IsSymLink());
		EXPECT_EQ(test.directoryStatus, BDirectory(test.path).InitCheck());
	}

	BEntry device("/dev/net/rt25xx/0");
	BEntry parent;
	ASSERT_EQ(B_OK, device.GetParent(&parent));
	BPath path(&parent);
	EXPECT_STREQ("/dev/net/rt25xx", path.Path());
	entry_ref ref;
	// A ref holds the parent directory and the leaf name, and must lead back to the same entry.
	ASSERT_EQ(B_OK, device.GetRef(&ref));
	EXPECT_STREQ("0", ref.name);
	EXPECT_STREQ("/dev/net/rt25xx", ref.directory_path());
	EXPECT_TRUE(BEntry(&ref) == device);
}


TEST_F(DevNetListingTest, RealEntriesUnderDevNetAreNotListed)
{
	struct stat info;
	// Asks the real file system; without a real entry there, its absence from the listing would
	// prove nothing.
	if (stat("/dev/net/tun", &info) != 0)
		GTEST_SKIP() << "this machine has no /dev/net/tun";

	std::vector<std::string> names = Names("/dev/net");
	EXPECT_EQ(names.end(), std::find(names.begin(), names.end(), "tun"));
	// Still there for those who open it by name.
	EXPECT_TRUE(BEntry("/dev/net/tun").Exists());
}


TEST_F(DevNetListingTest, DiscoveryThroughCopiesOfDirectories)
{
	const char* supported[] = {"wm3b2200bg", "rt25xx", nullptr};
	std::vector<std::string> devices;
	BDirectory root("/dev/net");
	root.Rewind();
	BEntry entry;
	// The outer loop follows the tree, so the result is in publishing order rather than that of
	// the supported list. "log" and "empty" match no supported name and are never searched.
	while (root.GetNextEntry(&entry) == B_OK) {
		char name[B_FILE_NAME_LENGTH];
		ASSERT_EQ(B_OK, entry.GetName(name));
		for (int i = 0; supported[i] != nullptr; i++) {
			if (std::string(name) == supported[i])
				GetDevices(BDirectory(&entry), name, &devices);
		}
	}
	EXPECT_EQ((std::vector<std::string>{"wm3b2200bg/wlan0mon",
				  "wm3b2200bg/tap1", "rt25xx/1", "rt25xx/0"}),
		devices);
}


TEST_F(DevNetListingTest, RewindSeesDevicesThatCameLater)
{
	BDirectory radio("/dev/net/rt25xx");
	// Added after the directory was opened, so the rewind has to pick it up.
	fRadio->AddDevice("2");
	radio.Rewind();
	std::vector<std::string> names;
	entry_ref ref;
	while (radio.GetNextRef(&ref) == B_OK)
		names.push_back(ref.name);
	EXPECT_EQ((std::vector<std::string>{"1", "0", "2"}), names);
	EXPECT_TRUE(BEntry("/dev/net/rt25xx/2").Exists());
}


TEST_F(DevNetListingTest, WithoutATreeThereIsNoDevNet)
{
	// Replaces the tree from SetUp without unmounting it first. A missing tree makes the path
	// itself fail, while the empty tree below still gives a directory that opens and lists
	// nothing.
	ASSERT_EQ(B_OK, MountDeviceTree(DeviceTree().SetMissing()));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, BDirectory("/dev/net").InitCheck());
	EXPECT_FALSE(BEntry("/dev/net").Exists());
	EXPECT_EQ(B_ENTRY_NOT_FOUND, BDirectory("/dev/net/rt25xx").InitCheck());

	ASSERT_EQ(B_OK, MountDeviceTree(DeviceTree()));
	EXPECT_EQ(B_OK, BDirectory("/dev/net").InitCheck());
	EXPECT_TRUE(Names("/dev/net").empty());
}


TEST_F(DevNetListingTest, UnmountingShowsTheBuiltInDrivers)
{
	UnmountDeviceTree();
	// The scripted "log" and "empty" are gone, which shows that the list no longer comes from the
	// fixture's tree.
	EXPECT_EQ((std::vector<std::string>{"wm3b2200bg", "rt25xx"}),
		Names("/dev/net"));
	// Checks only that there are devices, as their names are not set by this test.
	EXPECT_FALSE(Names("/dev/net/rt25xx").empty());
}

}
