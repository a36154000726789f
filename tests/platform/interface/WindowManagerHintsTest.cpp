#include <Alert.h>
#include <Application.h>
#include <InterfaceTesting.h>
#include <Invoker.h>
#include <WaitTesting.h>
#include <Window.h>

#include "XCommands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const bigtime_t kTimeout = 10000000;


std::string
Properties(const std::string& id)
{
	return CommandOutput("xprop -id " + id
		+ " _NET_WM_WINDOW_TYPE WM_TRANSIENT_FOR _MOTIF_WM_HINTS"
		  " WM_NORMAL_HINTS 2>&1");
}


bool
IsActive(BWindow* window)
{
	if (!window->Lock())
		return false;
	bool active = window->IsActive();
	window->Unlock();
	return active;
}


bool
Has(const std::string& text, const std::string& part)
{
	return text.find(part) != std::string::npos;
}

}


// The window manager reads the hints from the X window: what kind it is,
// the window it stays above, the title bar's boxes (the Motif functions:
// 2 resize, 4 move, 8 minimise, 16 maximise, 32 close; the decorations: 2
// border, 4 resize handle, 8 title, 16 menu, 32 minimise, 64 maximise) and
// its sizes.
TEST(WindowManagerHintsTest, WindowsCarryTheirKindToTheXServer)
{
	ASSERT_FALSE(InterfaceTesting::IsHeadless());
	BApplication* app = new BApplication(
		"application/x-vnd.Raydrift-WindowManagerHints");
	ASSERT_EQ(InterfaceTesting::StartApplication(app), B_OK);

	BWindow* fixed = new BWindow(BRect(60, 60, 159, 109), "Hints fixed",
		B_TITLED_WINDOW, B_NOT_RESIZABLE);
	fixed->Show();
	ASSERT_EQ(InterfaceTesting::WaitForIdle(fixed, kTimeout), B_OK);
	BWindow* owner = new BWindow(BRect(40, 40, 339, 239), "Hints owner",
		B_DOCUMENT_WINDOW, 0);
	owner->SetSizeLimits(119, 32768, 79, 32768);
	owner->Show();
	ASSERT_EQ(InterfaceTesting::WaitForIdle(owner, kTimeout), B_OK);
	// The window manager gives the window shown last the focus; the modal
	// window below belongs to it, the window the user is in.
	ASSERT_TRUE(
		WaitTesting::WaitUntil([&] { return IsActive(owner); }, kTimeout));
	BWindow* modal = new BWindow(BRect(80, 80, 230, 180), "Hints modal",
		B_MODAL_WINDOW, B_NOT_RESIZABLE | B_NOT_CLOSABLE | B_NOT_ZOOMABLE);
	modal->Show();
	ASSERT_EQ(InterfaceTesting::WaitForIdle(modal, kTimeout), B_OK);
	ASSERT_TRUE(
		WaitTesting::WaitUntil([&] { return IsActive(modal); }, kTimeout));
	BAlert* alert = new BAlert("Hints alert", "Text", "Ok");
	// The alert takes the invoker.
	ASSERT_EQ(alert->Go(new BInvoker), B_OK);
	ASSERT_EQ(InterfaceTesting::WaitForIdle(alert, kTimeout), B_OK);

	std::string ids[4];
	const char* titles[4] = {"Hints owner", "Hints fixed", "Hints modal",
		"Hints alert"};
	for (int i = 0; i < 4; i++) {
		ASSERT_TRUE(WaitTesting::WaitUntil(
			[&] { return !(ids[i] = XWindowID(titles[i])).empty(); }, kTimeout))
			<< titles[i] << " has no X window";
	}

	struct Case {
		int window;
		const char* type;
		// The window it is transient for, -1 for none.
		int parent;
		const char* functions;
		// A part of WM_NORMAL_HINTS, or NULL.
		const char* sizes;
	};
	const Case kCases[] = {
		{0, "_NET_WM_WINDOW_TYPE_NORMAL", -1, "0x3, 0x3e, 0x7e,",
			"program specified minimum size: 120 by 80"},
		{1, "_NET_WM_WINDOW_TYPE_NORMAL", -1, "0x3, 0x2c, 0x3a,",
			"program specified maximum size: 100 by 50"},
		// The modal window went up over the owner; the alert over it.
		{2, "_NET_WM_WINDOW_TYPE_DIALOG", 0, "0x3, 0x4, 0x1a,",
			"program specified maximum size: 151 by 101"},
		{3, "_NET_WM_WINDOW_TYPE_DIALOG", 2, "0x3, 0x4, 0x1a,", NULL},
	};
	for (const Case& test : kCases) {
		SCOPED_TRACE(titles[test.window]);
		std::vector<std::string> parts = {
			std::string("_NET_WM_WINDOW_TYPE(ATOM) = ") + test.type,
			std::string("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = ") + test.functions,
			test.parent < 0 ? std::string("WM_TRANSIENT_FOR:  not found")
							: "WM_TRANSIENT_FOR(WINDOW): window id # "
					+ ids[test.parent] + "\n",
		};
		if (test.sizes != NULL)
			parts.push_back(test.sizes);
		std::string properties;
		// The properties are set on the display's thread; wait for them.
		WaitTesting::WaitUntil(
			[&] {
				properties = Properties(ids[test.window]);
				for (const std::string& part : parts) {
					if (!Has(properties, part))
						return false;
				}
				return true;
			},
			kTimeout);
		for (const std::string& part : parts)
			EXPECT_TRUE(Has(properties, part)) << part << "\n" << properties;
	}
	// A window that cannot be resized is held at its size.
	EXPECT_TRUE(
		Has(Properties(ids[1]), "program specified minimum size: 100 by 50"));

	ASSERT_EQ(InterfaceTesting::StopApplication(app, kTimeout), B_OK);
	delete app;
}
