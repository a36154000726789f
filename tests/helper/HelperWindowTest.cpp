// The window started by a user without CAP_NET_RAW, on a monitor-mode
// interface the capture helper will not open: the start fails as it always
// has, with its alert, and standard error says why.

#include "tests/app/AppFixture.h"
#include "tests/platform/drivers/RawSocketCapability.h"

#include <InterfaceTesting.h>
#include <MonitorBridge.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>


using namespace InterfaceTesting;

class HelperWindowTest : public AppTest {
protected:
	void SetUp() override
	{
		// Capabilities belong to each thread: dropped before the
		// application's threads exist, none of them has it.
		ASSERT_TRUE(DropRawSocketCapability());
		fNet = TemporaryDirectory() + "/net";
		// Loopback passes for a monitor interface in the listing; the
		// helper looks at the interface itself.
		std::filesystem::create_directories(fNet + "/lo");
		std::ofstream(fNet + "/lo/type") << "803\n";
	}

	void TearDown() override
	{
		unsetenv("RAYDRIFT_CAPTURE_HELPER");
		AppTest::TearDown();
	}

	// Start on the interface with the helper at path: the alert, and what
	// went to standard error meanwhile.
	std::string StartRefused(const std::string& helper)
	{
		setenv("RAYDRIFT_CAPTURE_HELPER", helper.c_str(), 1);
		BWindow* dialog = OpenStartDialog();
		ChooseDevice(dialog, "wm3b2200bg/lo");
		::testing::internal::CaptureStderr();
		EXPECT_EQ(PressButton(dialog, "Start"), B_OK);
		Answer("Stop", "Device is already opened", "Ok");
		Idle();
		std::string said = ::testing::internal::GetCapturedStderr();
		EXPECT_EQ(Title(), "Raydrift");
		EXPECT_EQ(CountRows(), 0);
		return said;
	}

	std::string fNet;
};


TEST_F(HelperWindowTest, TheStartFailsAsBeforeAndTheReasonGoesToStandardError)
{
	Launch(
		DeviceTree().AddDriver(std::make_shared<MonitorBridge>(fNet.c_str())));

	std::string said = StartRefused(RAYDRIFT_CAPTURE_HELPER_BUILT);
	EXPECT_NE(said.find("wm3b2200bg/lo: capturing needs CAP_NET_RAW, and the "
						"capture helper refused: lo is not a monitor-mode "
						"interface"),
		std::string::npos)
		<< said;

	std::string missing = TemporaryDirectory() + "/no-helper";
	said = StartRefused(missing);
	EXPECT_NE(said.find("wm3b2200bg/lo: capturing needs CAP_NET_RAW, and "
						"cannot run the capture helper "
				  + missing + ": No such file or directory"),
		std::string::npos)
		<< said;
	Quit({}, true);
}
