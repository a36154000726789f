/*
 * Drives the main window for live-capture tests: it launches the app on a scripted radio, posts
 * frames to the window and reads back what the list, status bar and filter field show.
 * StartCapture comes first, since the other helpers use the window it launches. Helpers that
 * change something wait with Idle, so a read that follows sees the result, and direct reads of the
 * views hold the window's lock.
 */
#include "tests/app/WatchFixture.h"

#include "app/FilterBar.h"
#include "app/StatusView.h"

#include <ColumnListView.h>
#include <IntegerField.h>
#include <InterfaceTesting.h>
#include <Message.h>
#include <Row.h>
#include <TypeConstants.h>
#include <Window.h>

#include "capture/CaptureMessages.h"

#include <memory>

using namespace InterfaceTesting;


void
WatchTest::StartCapture(bool scrollInView, const DeviceScript& script)
{
	UseManualTimerClock();
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	radio->AddDevice("rt0", script);
	Launch(radio);
	BWindow* dialog = OpenStartDialog();
	ASSERT_NE(dialog, nullptr);
	if (scrollInView) {
		BView* box = FindView(dialog, "scroll");
		ASSERT_NE(box, nullptr);
		ASSERT_EQ(ClickView(box, BPoint(6, 6)), B_OK);
		ASSERT_EQ(WaitForIdle(dialog, 5000000), B_OK);
	}
	StartAndDrain(dialog);
	// A window of an earlier launch in the same test may have left it on
	// in the settings.
	ASSERT_TRUE(fWindow->Lock());
	bool hidden = FindView(fWindow, "status")->IsHidden();
	fWindow->Unlock();
	if (hidden)
		Choose("View", "Status bar");
	Idle();
}


void
WatchTest::Arrive(int count, uint8 station)
{
	for (int i = 0; i < count; i++) {
		// The sequence runs on across calls: after a batch of two from 1000, the next batch starts
		// at 1002.
		std::vector<uint8> frame = BeaconFrame(station,
			static_cast<uint16>(fSequence++));
		BMessage* message = new BMessage(CAPTURE_PACKET);
		message->AddData("packet", B_RAW_TYPE, frame.data(), frame.size());
		ASSERT_EQ(fWindow->PostMessage(message), B_OK);
	}
	Idle();
}


bool
WatchTest::NewestInView()
{
	bool inView = false;
	if (fWindow->Lock()) {
		BColumnListView* list = List();
		int32 count = list->CountRows();
		for (int32 i = 0; i < count; i++) {
			BRow* row = list->RowAt(i);
			BIntegerField* field = dynamic_cast<BIntegerField*>(
				row->GetField(0));
			// Frame numbers start at 1, so the newest frame's number equals the row count: with 35
			// rows, the row holding 35, wherever sorting put it. An empty list gives false.
			if (field != NULL && field->Value() == count) {
				inView = list->IsInView(row);
				break;
			}
		}
		fWindow->Unlock();
	}
	return inView;
}


std::string
WatchTest::Status()
{
	AdvanceTimerClock(250000);
	Idle();
	StatusView* view = dynamic_cast<StatusView*>(FindView(fWindow, "status"));
	if (view == NULL || !fWindow->Lock())
		return "<no status bar>";
	std::string text = view->Text();
	fWindow->Unlock();
	return text;
}


bool
WatchTest::Paused()
{
	// Each call also moves the timer clock on by 250 ms, through Status.
	return Status().find("Following paused") != std::string::npos;
}


BRect
WatchTest::ListFrame()
{
	fWindow->Lock();
	BRect frame = List()->Frame();
	fWindow->Unlock();
	return frame;
}


float
WatchTest::RowsTop()
{
	fWindow->Lock();
	BColumnListView* list = List();
	// Probes down the list a pixel at a time until a point hits a row, which skips the header.
	// With no row in the first 100 pixels, y stays at 100.
	float y = 0;
	while (y < 100 && list->RowAt(BPoint(5, y)) == NULL)
		y++;
	fWindow->Unlock();
	return ListFrame().top + y;
}


BPoint
WatchTest::InRows()
{
	BRect frame = ListFrame();
	return BPoint(frame.left + 60, (frame.top + frame.bottom) / 2);
}


float
WatchTest::BarX()
{
	return ListFrame().right - 7;
}


std::vector<int32>
WatchTest::ShownFrames()
{
	std::vector<int32> frames;
	if (!fWindow->Lock())
		return frames;
	BColumnListView* list = List();
	for (int32 i = 0; i < list->CountShownRows(); i++) {
		BIntegerField* field = dynamic_cast<BIntegerField*>(
			list->ShownRowAt(i)->GetField(0));
		// The -1 keeps the row's place, so a missing number shows up as a mismatch, not a shorter
		// list.
		frames.push_back(field != NULL ? field->Value() : -1);
	}
	fWindow->Unlock();
	return frames;
}


void
WatchTest::Filter(const std::string& expression)
{
	ASSERT_EQ(PressKey(fWindow, 'f', B_COMMAND_KEY), B_OK);
	Idle();
	ASSERT_EQ(TypeText(fWindow, expression.c_str()), B_OK);
	ASSERT_EQ(PressKey(fWindow, B_ENTER), B_OK);
	Idle();
}


std::string
WatchTest::FilterError()
{
	FilterBar* bar = dynamic_cast<FilterBar*>(FindView(fWindow, "filterbar"));
	if (bar == NULL || !fWindow->Lock())
		return "<no filter field>";
	std::string error = bar->Error();
	fWindow->Unlock();
	return error;
}
