/*
 * Runs interface tests against an application on the headless display and keeps what its views and
 * windows are sent. The fixture starts the application before a test body and stops it afterwards,
 * and ShowWindow returns once the wait for idle has ended. The recording classes append to their
 * lists as the window handles input and messages, and the test copies those lists out under the
 * window's lock, so it reads a stable list while the window keeps running.
 */
#ifndef RAYDRIFT_INTERFACE_FIXTURE_H
#define RAYDRIFT_INTERFACE_FIXTURE_H

#include <Application.h>
#include <InterfaceTesting.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

const bigtime_t kTimeout = 10000000;

// An application running on the headless display for the test's length.
class HeadlessTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		InterfaceTesting::UseHeadlessDisplay();
		fApp = new BApplication("application/x-vnd.Raydrift-InterfaceTest");
		ASSERT_EQ(InterfaceTesting::StartApplication(fApp), B_OK);
	}

	void TearDown() override
	{
		// The application is stopped before it is deleted, and with EXPECT rather than ASSERT, so
		// the delete still runs when stopping fails.
		EXPECT_EQ(InterfaceTesting::StopApplication(fApp, kTimeout), B_OK);
		delete fApp;
	}

	// A shown window, idle and drawn.
	BWindow* ShowWindow(BWindow* window)
	{
		window->Show();
		// ASSERT_EQ cannot be used in a function that returns a value, so a timeout is noted as a
		// failure and the window is returned all the same.
		EXPECT_EQ(InterfaceTesting::WaitForIdle(window, kTimeout), B_OK);
		return window;
	}

	BApplication* fApp = NULL;
};


// Records its input as text ("down 5,6", "key a", "focus 1" ...); read it
// with the window locked.
class RecordingView : public BView {
public:
	RecordingView(BRect frame, const char* name,
		uint32 resizingMode = B_FOLLOW_LEFT | B_FOLLOW_TOP,
		uint32 flags = B_WILL_DRAW | B_NAVIGABLE) :
		BView(frame, name, resizingMode, flags)
	{
	}

	void MouseDown(BPoint where) override
	{
		Record("down", where);
	}

	void MouseUp(BPoint where) override
	{
		Record("up", where);
	}

	void MouseMoved(BPoint where, uint32 transit, const BMessage*) override
	{
		// Indexed by the transit code, so the order must stay that of B_ENTERED_VIEW,
		// B_INSIDE_VIEW, B_EXITED_VIEW and B_OUTSIDE_VIEW, which count from 0.
		static const char* const kTransits[] = {"entered", "inside", "exited",
			"outside"};
		if (fRecordMoves)
			Record(kTransits[transit], where);
	}

	void MessageReceived(BMessage* message) override
	{
		float delta;
		if (message->what == B_MOUSE_WHEEL_CHANGED
			&& message->FindFloat("be:wheel_delta_y", &delta) == B_OK) {
			fEvents.push_back("wheel " + std::to_string(int(delta)));
			return;
		}
		BView::MessageReceived(message);
	}

	void KeyDown(const char* bytes, int32) override
	{
		fEvents.push_back(std::string("key ") + bytes);
	}

	void MakeFocus(bool focus) override
	{
		BView::MakeFocus(focus);
		fEvents.push_back(focus ? "focus" : "unfocus");
	}

	void FrameResized(float width, float height) override
	{
		fEvents.push_back("resized " + std::to_string(int(width)) + "x"
			+ std::to_string(int(height)));
	}

	void Draw(BRect) override
	{
		fDraws++;
	}

	std::vector<std::string> Events()
	{
		// Window() is NULL until the view is attached, so the view must be in a window before this
		// is called.
		Window()->Lock();
		std::vector<std::string> events = fEvents;
		Window()->Unlock();
		return events;
	}

	int fDraws = 0;
	bool fRecordMoves = false;

private:
	void Record(const char* what, BPoint where)
	{
		// Fractions are cut off, not rounded: a point at 80.5,40.5 is recorded as "80,40".
		fEvents.push_back(std::string(what) + " " + std::to_string(int(where.x))
			+ "," + std::to_string(int(where.y)));
	}

	std::vector<std::string> fEvents;
};


// Records the codes of the messages it gets but does not handle itself.
class RecordingWindow : public BWindow {
public:
	RecordingWindow(BRect frame, const char* title,
		window_type type = B_DOCUMENT_WINDOW, uint32 flags = 0) :
		BWindow(frame, title, type, flags)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		fCodes.push_back(message->what);
		BWindow::MessageReceived(message);
	}

	std::vector<uint32> Codes()
	{
		Lock();
		std::vector<uint32> codes = fCodes;
		Unlock();
		return codes;
	}

private:
	std::vector<uint32> fCodes;
};

#endif
