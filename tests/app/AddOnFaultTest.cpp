// The decoder add-on missing or broken: each fault is reported with its
// alert, nothing stays loaded, and the command ends. This executable lives
// in a folder of its own, so its add-ons/802.11 can be swapped per case.

#include "tests/app/AppFixture.h"

#include "app/AppMessages.h"
#include "handler/HandlerContract.h"

#include <InterfaceTesting.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <link.h>
#include <string>
#include <unistd.h>

using namespace InterfaceTesting;

namespace {

std::string
ExecutableDirectory()
{
	char path[4096];
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return ".";
	path[length] = '\0';
	std::string directory(path);
	return directory.substr(0, directory.rfind('/'));
}


bool
AddOnMapped()
{
	bool mapped = false;
	dl_iterate_phdr(
		[](dl_phdr_info* info, size_t, void* data) {
			const char* name = info->dlpi_name;
			size_t length = name != NULL ? strlen(name) : 0;
			if (length >= 7 && strcmp(name + length - 7, "/802.11") == 0)
				*static_cast<bool*>(data) = true;
			return 0;
		},
		&mapped);
	return mapped;
}


// Puts the variant (a file of variants/, or nothing) in place as
// add-ons/802.11; a new file each time, never rewritten in place.
bool
InstallAddOn(const char* variant)
{
	std::string directory = ExecutableDirectory();
	std::string target = directory + "/add-ons/802.11";
	unlink(target.c_str());
	if (variant == NULL)
		return true;
	std::ifstream source(directory + "/variants/" + variant, std::ios::binary);
	std::ofstream copy(target, std::ios::binary);
	copy << source.rdbuf();
	return source.good() && copy.good();
}


struct Fault {
	const char* variant;
	const char* alert;
};

const Fault kFaults[] = {
	{NULL, "Unable to load add-on"},
	{"not-an-object", "Unable to load add-on"},
	{"no-factory", "Unable to create packet handler"},
	{"null-factory", "Unable to create packet handler"},
};

}


class AddOnFaultTest : public AppTest {
protected:
	void ExpectIdle()
	{
		EXPECT_TRUE(IsEnabled(FILE_OPEN));
		EXPECT_TRUE(IsEnabled(CAPTURE_START));
		EXPECT_FALSE(IsEnabled(CAPTURE_STOP));
		EXPECT_EQ(ShownWindows().size(), 1u);
		EXPECT_EQ(Title(), "Raydrift");
		EXPECT_FALSE(AddOnMapped());
	}
};


TEST_F(AddOnFaultTest, EachFaultEndsTheCommandWithItsAlert)
{
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	radio->AddDevice("0", Beacons(1, 1));
	Launch(radio);

	for (const Fault& fault : kFaults) {
		SCOPED_TRACE(fault.variant != NULL ? fault.variant : "missing");
		ASSERT_TRUE(InstallAddOn(fault.variant));

		// Start: the menu stays as the command set it until Stop.
		Choose("Capture", "Start");
		Answer("Stop", fault.alert, "Ok");
		Idle();
		EXPECT_EQ(ShownWindows().size(), 1u);
		EXPECT_FALSE(IsEnabled(FILE_OPEN));
		EXPECT_FALSE(IsEnabled(CAPTURE_START));
		EXPECT_TRUE(IsEnabled(CAPTURE_STOP));
		EXPECT_FALSE(AddOnMapped());
		Stop();
		ExpectIdle();

		// Open…: no panel.
		Choose("File", "Open\xE2\x80\xA6");
		Answer("Stop", fault.alert, "Ok");
		Idle();
		ExpectIdle();
	}
	EXPECT_EQ(radio->CountOpens(), 0);

	// The real add-on works again in the same run.
	ASSERT_TRUE(InstallAddOn(kHandlerAddOnName));
	StartAndDrain(OpenStartDialog());
	EXPECT_EQ(CountRows(), 1);
	Stop();
	EXPECT_FALSE(AddOnMapped());
}
