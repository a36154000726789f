// The scale on a real X server, taken from the resources a desktop sets
// there (Xft.dpi), as a program starting on it sees them. It changes the
// server's RESOURCE_MANAGER for its length and puts it back, so it runs
// alone (label x11, serial).
#include "XCommands.h"

#include <Application.h>
#include <InterfaceTesting.h>
#include <Screen.h>
#include <WaitTesting.h>
#include <Window.h>

#include <gtest/gtest.h>
// After gtest, whose names Xlib's macros (None, Bool) would replace.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const bigtime_t kTimeout = 10000000;


// The root window's resources for the test's length, then what was there.
class Resources {
public:
	explicit Resources(const char* text) :
		fDisplay(XOpenDisplay(NULL)),
		fHad(false)
	{
		if (fDisplay == NULL)
			return;
		const char* old = XResourceManagerString(fDisplay);
		fHad = old != NULL;
		fOld = old != NULL ? old : "";
		Set(text);
	}

	~Resources()
	{
		if (fDisplay == NULL)
			return;
		if (fHad)
			Set(fOld.c_str());
		else {
			XDeleteProperty(fDisplay, DefaultRootWindow(fDisplay),
				XA_RESOURCE_MANAGER);
			XSync(fDisplay, False);
		}
		XCloseDisplay(fDisplay);
	}

	bool IsOpen() const
	{
		return fDisplay != NULL;
	}

	int ScreenWidth() const
	{
		return DisplayWidth(fDisplay, DefaultScreen(fDisplay));
	}

	int ScreenHeight() const
	{
		return DisplayHeight(fDisplay, DefaultScreen(fDisplay));
	}

private:
	void Set(const char* text)
	{
		XChangeProperty(fDisplay, DefaultRootWindow(fDisplay),
			XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
			reinterpret_cast<const unsigned char*>(text), int(strlen(text)));
		XSync(fDisplay, False);
	}

	::Display* fDisplay;
	bool fHad;
	std::string fOld;
};


BRect
BoundsOf(BWindow* window)
{
	if (!window->Lock())
		return BRect();
	BRect bounds = window->Bounds();
	window->Unlock();
	return bounds;
}


BPoint
PlaceOf(BWindow* window)
{
	if (!window->Lock())
		return BPoint(-1, -1);
	BPoint place = window->Frame().LeftTop();
	window->Unlock();
	return place;
}


// Where the X server has the window's top left corner.
std::string
XOrigin(const std::string& id)
{
	std::string info = CommandOutput("xwininfo -id " + id);
	int x = -1;
	int y = -1;
	size_t at = info.find("Absolute upper-left X:");
	if (at != std::string::npos)
		sscanf(info.c_str() + at, "Absolute upper-left X: %d", &x);
	at = info.find("Absolute upper-left Y:");
	if (at != std::string::npos)
		sscanf(info.c_str() + at, "Absolute upper-left Y: %d", &y);
	return std::to_string(x) + "," + std::to_string(y);
}

}


TEST(ScreenScaleTest, XftDpiMakesXWindowsLargerAndKeepsFramesLogical)
{
	ASSERT_FALSE(InterfaceTesting::IsHeadless());
	// Only the resources say the scale here.
	unsetenv("RAYDRIFT_SCALE");
	unsetenv("GDK_SCALE");
	Resources resources("Xft.antialias:\t1\nXft.dpi:\t192\n");
	ASSERT_TRUE(resources.IsOpen());

	BApplication* app = new BApplication(
		"application/x-vnd.Raydrift-ScreenScale");
	ASSERT_EQ(InterfaceTesting::StartApplication(app), B_OK);
	BWindow* window = new BWindow(BRect(40, 40, 339, 239), "Scaled on X",
		B_DOCUMENT_WINDOW, 0);
	window->SetSizeLimits(119, 32768, 79, 32768);
	window->Show();
	ASSERT_EQ(InterfaceTesting::WaitForIdle(window, kTimeout), B_OK);

	// The screen in logical pixels: half the device's each way.
	BRect screen = BScreen().Frame();
	EXPECT_EQ(screen.Width() + 1, resources.ScreenWidth() / 2);
	EXPECT_EQ(screen.Height() + 1, resources.ScreenHeight() / 2);

	std::string id;
	ASSERT_TRUE(WaitTesting::
			WaitUntil([&] { return !(id = XWindowID("Scaled on X")).empty(); },
				kTimeout));
	// The X window and the window manager's limits are device pixels.
	std::string geometry;
	EXPECT_TRUE(WaitTesting::WaitUntil(
		[&] {
			geometry = CommandOutput("xdotool getwindowgeometry " + id);
			return geometry.find("Geometry: 600x400") != std::string::npos;
		},
		kTimeout))
		<< geometry;
	std::string hints;
	EXPECT_TRUE(WaitTesting::WaitUntil(
		[&] {
			hints = CommandOutput("xprop -id " + id + " WM_NORMAL_HINTS");
			return hints.find("program specified minimum size: 240 by 160")
				!= std::string::npos;
		},
		kTimeout))
		<< hints;

	// Resized from outside, the window's frame stays logical.
	CommandOutput("xdotool windowsize " + id + " 800 500");
	EXPECT_TRUE(WaitTesting::
			WaitUntil([&] { return BoundsOf(window) == BRect(0, 0, 399, 249); },
				kTimeout))
		<< "bounds " << BoundsOf(window).Width() << "x"
		<< BoundsOf(window).Height();

	// A place between two logical pixels is the device pixel under it,
	// both ways (a window manager's border may leave a window on an odd
	// device pixel). The window has no border of the window manager's.
	BWindow* bare = new BWindow(BRect(100.5, 50, 199.5, 99), "Bare on X",
		B_BORDERED_WINDOW, 0);
	bare->Show();
	ASSERT_EQ(InterfaceTesting::WaitForIdle(bare, kTimeout), B_OK);
	std::string bareID;
	ASSERT_TRUE(WaitTesting::WaitUntil(
		[&] { return !(bareID = XWindowID("Bare on X")).empty(); }, kTimeout));
	std::string origin;
	EXPECT_TRUE(WaitTesting::
			WaitUntil([&] { return (origin = XOrigin(bareID)) == "201,100"; },
				kTimeout))
		<< origin;
	CommandOutput("xdotool windowmove " + bareID + " 301 151");
	EXPECT_TRUE(WaitTesting::
			WaitUntil([&] { return PlaceOf(bare) == BPoint(150.5, 75.5); },
				kTimeout))
		<< PlaceOf(bare).x << "," << PlaceOf(bare).y;

	ASSERT_EQ(InterfaceTesting::StopApplication(app, kTimeout), B_OK);
	delete app;
}
