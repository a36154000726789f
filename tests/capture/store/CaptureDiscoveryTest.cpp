/*
 * Checks which devices a Capture lists when it is constructed over a scripted device tree. Each
 * test builds a tree from Driver() objects, mounts it with ScopedDeviceTree, then constructs a
 * Capture and reads its list through DevicesOf(). The mount has to come before the Capture,
 * because the list reflects the tree as it was at construction. Expected names have the form
 * driver/device, in directory order and unsorted.
 */
#include "capture/Capture.h"

#include <DeviceTesting.h>
#include <Directory.h>
#include <Entry.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::shared_ptr<ScriptedDriver>
Driver(const char* name, const std::vector<const char*>& devices)
{
	// Shared ownership lets a test keep the driver and add devices to it after the tree is
	// mounted.
	auto driver = std::make_shared<ScriptedDriver>(name);
	for (const char* device : devices)
		driver->AddDevice(device);
	return driver;
}


std::vector<std::string>
DevicesOf(Capture& capture)
{
	std::vector<std::string> names;
	// Stops at the first null, which GetDevice() returns for an index past the end.
	for (int32 i = 0; BString* name = capture.GetDevice(i); i++)
		names.push_back(name->String());
	return names;
}


// What a directory lists, in its own order, for comparing against.
std::vector<std::string>
Listing(const char* path)
{
	std::vector<std::string> names;
	BDirectory directory(path);
	BEntry entry;
	char name[B_FILE_NAME_LENGTH];
	while (directory.GetNextEntry(&entry) == B_OK) {
		if (entry.GetName(name) == B_OK)
			names.push_back(name);
	}
	return names;
}

}


TEST(CaptureDiscoveryTest, SupportedDriversInListingOrder)
{
	// The devices are listed in the order the tree was given them. The unsupported neighbours are
	// near misses: a character more or less, another last letter, or other capitals. The supported
	// driver stands between them, so the search must neither accept a similar name nor stop at
	// one.
	struct Case {
		const char* name;
		DeviceTree tree;
		std::vector<std::string> devices;
	} cases[] = {
		{"simulated radio first",
			DeviceTree()
				.AddDriver(Driver("rt25xx", {"0", "1"}))
				.AddDriver(Driver("wm3b2200bg", {"wlan0mon"})),
			{"rt25xx/0", "rt25xx/1", "wm3b2200bg/wlan0mon"}},
		{"bridge first",
			DeviceTree()
				.AddDriver(Driver("wm3b2200bg", {"mon1", "mon0"}))
				.AddDriver(Driver("rt25xx", {"7"})),
			{"wm3b2200bg/mon1", "wm3b2200bg/mon0", "rt25xx/7"}},
		{"entries not sorted",
			DeviceTree().AddDriver(Driver("rt25xx", {"b", "10", "a", "2"})),
			{"rt25xx/b", "rt25xx/10", "rt25xx/a", "rt25xx/2"}},
		{"unsupported neighbours",
			DeviceTree()
				.AddDriver(Driver("rt25xx0", {"0"}))
				.AddDriver(Driver("rt25x", {"0"}))
				.AddDriver(Driver("RT25XX", {"0"}))
				.AddDriver(Driver("Wm3b2200bg", {"0"}))
				.AddDriver(Driver("wm3b2200bg-old", {"0"}))
				.AddDriver(Driver("rt25xy", {"0"}))
				.AddDriver(Driver("zz", {"0"}))
				.AddDriver(Driver("rt25xx", {"1"}))
				.AddDriver(Driver("rt25xz", {"0"})),
			{"rt25xx/1"}},
		{"plain entry with a supported name",
			DeviceTree().AddPlainEntry("rt25xx").AddDriver(
				Driver("wm3b2200bg", {"wlan1"})),
			{"wm3b2200bg/wlan1"}},
		{"empty driver directory",
			DeviceTree()
				.AddDriver(Driver("rt25xx", {}))
				.AddDriver(Driver("wm3b2200bg", {"wlan2"})),
			{"wm3b2200bg/wlan2"}},
		{"nothing supported",
			DeviceTree().AddPlainEntry("log").AddDriver(Driver("eth", {"0"})),
			{}},
		{"no /dev/net at all", DeviceTree().SetMissing(), {}},
	};

	for (const Case& c : cases) {
		// Lives for one pass of the loop, and is destroyed after the Capture declared below it, so
		// the next case mounts its own tree.
		ScopedDeviceTree mounted(c.tree);
		ASSERT_EQ(mounted.InitCheck(), B_OK) << c.name;

		Capture capture(nullptr);
		EXPECT_EQ(DevicesOf(capture), c.devices) << c.name;
		// The size is the first index past the end; for the cases without devices that is 0.
		EXPECT_EQ(capture.GetDevice(c.devices.size()), nullptr) << c.name;
		EXPECT_EQ(capture.GetDevice(-1), nullptr) << c.name;
		EXPECT_EQ(capture.fDeviceIndex, 0) << c.name;
		EXPECT_EQ(capture.fScroll, 0) << c.name;
		EXPECT_EQ(capture.fFirstTimestamp, 0) << c.name;
	}
}


TEST(CaptureDiscoveryTest, EntryOrderIsTheDirectorysOwn)
{
	ScopedDeviceTree mounted(
		DeviceTree().AddDriver(Driver("rt25xx", {"z", "0", "m", "1", "a"})));
	ASSERT_EQ(mounted.InitCheck(), B_OK);

	std::vector<std::string> expected;
	for (const std::string& name : Listing("/dev/net/rt25xx"))
		expected.push_back("rt25xx/" + name);
	// Listing() returns an empty list if the directory cannot be read, and two empty lists would
	// compare equal; the count rules that out.
	ASSERT_EQ(expected.size(), 5u);

	Capture capture(nullptr);
	EXPECT_EQ(DevicesOf(capture), expected);
}


TEST(CaptureDiscoveryTest, EachCaptureLooksAfresh)
{
	auto radio = Driver("rt25xx", {"0"});
	ScopedDeviceTree mounted(DeviceTree().AddDriver(radio));
	ASSERT_EQ(mounted.InitCheck(), B_OK);

	Capture before(nullptr);
	radio->AddDevice("1");
	Capture after(nullptr);
	// Read only after device 1 was added, so this also shows that an existing Capture keeps its
	// list and does not look again.
	EXPECT_EQ(DevicesOf(before), std::vector<std::string>{"rt25xx/0"});
	EXPECT_EQ(DevicesOf(after),
		(std::vector<std::string>{"rt25xx/0", "rt25xx/1"}));
}


TEST(CaptureDiscoveryTest, NameLongerThanTheBufferIsRefused)
{
	// Published after the tree was checked, so nothing else refuses it.
	auto radio = Driver("rt25xx", {"0"});
	ScopedDeviceTree mounted(DeviceTree().AddDriver(radio));
	ASSERT_EQ(mounted.InitCheck(), B_OK);
	// The two lengths on either side of the limit: 255 characters are listed, 256 are not.
	std::string longest(255, 'l');
	std::string tooLong(256, 't');
	// The refused name is added ahead of two good ones, so the test also shows that it is skipped
	// and does not end the listing.
	radio->AddDevice(tooLong.c_str());
	radio->AddDevice(longest.c_str());
	radio->AddDevice("1");

	Capture capture(nullptr);
	EXPECT_EQ(DevicesOf(capture),
		(std::vector<std::string>{"rt25xx/0", "rt25xx/" + longest,
			"rt25xx/1"}));
}
