#include <Application.h>
#include <InterfaceTesting.h>
#include <Window.h>

#include <gtest/gtest.h>

namespace {

const bigtime_t kTimeout = 20000000;

}


// The app kit sits below the display and closes it through the hook the
// display registers; a display left running would keep the X connection
// and its thread after the application is gone.
TEST(RunEndTest, TheEndOfRunClosesTheScreensDisplay)
{
	ASSERT_FALSE(InterfaceTesting::IsHeadless());
	BApplication* app = new BApplication("application/x-vnd.Raydrift-RunEnd");
	ASSERT_EQ(InterfaceTesting::StartApplication(app), B_OK);
	BWindow* window = new BWindow(BRect(40, 40, 139, 139), "Run end",
		B_TITLED_WINDOW, 0);
	window->Show();
	ASSERT_EQ(InterfaceTesting::WaitForIdle(window, kTimeout), B_OK);
	EXPECT_TRUE(InterfaceTesting::DisplayRunning());

	ASSERT_EQ(InterfaceTesting::StopApplication(app, kTimeout), B_OK);
	EXPECT_FALSE(InterfaceTesting::DisplayRunning());
	delete app;
}
