/*
 * Builds the window, the shared application and the helpers that list view tests run on. The
 * list's selection and invocation messages arrive in the window's own thread, which counts the
 * first and stores the index of the second. Most readers therefore wait for the window to go idle,
 * lock it, copy the value and unlock. A test's window starts hidden; Open fills it with rows and
 * only then shows it.
 */
#include "tests/platform/listview/ListWindow.h"

#include <LooperTesting.h>

#include <cstdio>

using namespace InterfaceTesting;

namespace {

// Microseconds, so ten seconds.
const bigtime_t kWait = 10000000;

}


ListWindow::ListWindow() :
	BWindow(BRect(100, 100, 639, 479), "List", B_DOCUMENT_WINDOW, 0),
	fSelections(0)
{
	fList = new BColumnListView(Bounds(), "clv", B_FOLLOW_ALL_SIDES,
		B_WILL_DRAW | B_NAVIGABLE, B_NO_BORDER, true);
	fList->SetFont(B_FONT_ROW, be_fixed_font, B_FONT_ALL);
	fList->SetSelectionMessage(new BMessage(kSelected));
	fList->SetInvocationMessage(new BMessage(kInvoked));
	// The second argument is the logical field, the index a row's SetField uses. Source is added
	// after Time but takes field 1, so display order and field order differ.
	fList->AddColumn(new BIntegerColumn("Frame", 100, 100, 1000, B_ALIGN_RIGHT),
		0);
	fList->AddColumn(new BFloatColumn("Time", 100, 100, 100, B_ALIGN_RIGHT), 2);
	fList->AddColumn(new BStringColumn("Source", 135, 135, 1000,
						 B_TRUNCATE_END),
		1);
	fList->AddColumn(new BStringColumn("Destination", 135, 135, 1000,
						 B_TRUNCATE_END),
		3);
	fList->AddColumn(new BStringColumn("Type", 80, 80, 80, B_TRUNCATE_END), 4);
	fList->AddColumn(new BStringColumn("Information", 500, 500, 1000,
						 B_TRUNCATE_END),
		5);
	fList->SetSortingEnabled(true);
	// Replaces the sort column rather than adding one, in ascending order.
	fList->SetSortColumn(fList->ColumnAt(0), false, true);
	AddChild(fList);
}


void
ListWindow::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kSelected:
			fSelections++;
			break;
		case kInvoked:
		{
			int32 index = -1;
			message->FindInt32("index", &index);
			fInvocations.push_back(index);
			break;
		}
		default:
			BWindow::MessageReceived(message);
	}
}


void
AddFrames(BColumnListView* list, int32 count)
{
	static const char* kTypes[] = {"Beacon", "Data", "ACK", "Probe Req."};
	for (int32 i = 0; i < count; i++) {
		char source[32];
		// The row number fills the last two bytes: row 258 ends in 01:02.
		snprintf(source, sizeof(source), "00:11:22:33:%02x:%02x",
			(i >> 8) & 0xff, i & 0xff);
		BRow* row = MakeRow({i, i + 1, source, i * 0.0125f});
		row->SetField(new BStringField("ff:ff:ff:ff:ff:ff"), 3);
		row->SetField(new BStringField(kTypes[i % 4]), 4);
		row->SetField(new BStringField("SSID: raydrift, channel 6"), 5);
		list->AddRow(row, list->CountRows());
	}
}


BApplication* HeadlessAppTest::sApplication = nullptr;


void
HeadlessAppTest::SetUpTestSuite()
{
	UseHeadlessDisplay();
	sApplication = new BApplication("application/x-vnd.Tarn-ListViewTest");
	ASSERT_EQ(StartApplication(sApplication), B_OK);
}


void
HeadlessAppTest::TearDownTestSuite()
{
	// A failed stop must not return early, or the application would stay undeleted.
	EXPECT_EQ(StopApplication(sApplication), B_OK);
	delete sApplication;
	sApplication = nullptr;
}


void
ListWindowTest::SetUp()
{
	fWindow = new ListWindow();
	fList = fWindow->List();
}


void
ListWindowTest::TearDown()
{
	// Quit deletes the window together with its list, so no Unlock follows.
	if (fWindow->Lock())
		fWindow->Quit();
}


void
ListWindowTest::Open(int32 count)
{
	// Rows go in before Show starts the window's thread.
	AddFrames(fList, count);
	fWindow->Show();
	Idle();
}


void
ListWindowTest::Idle()
{
	ASSERT_EQ(WaitForIdle(fWindow, kWait), B_OK);
}


int32
ListWindowTest::Selections()
{
	Idle();
	fWindow->Lock();
	int32 count = fWindow->fSelections;
	fWindow->Unlock();
	return count;
}


std::vector<int32>
ListWindowTest::Invocations()
{
	Idle();
	fWindow->Lock();
	std::vector<int32> invocations = fWindow->fInvocations;
	fWindow->Unlock();
	return invocations;
}


int32
ListWindowTest::SelectedIndex()
{
	Idle();
	fWindow->Lock();
	BRow* row = fList->CurrentSelection();
	// No selection gives -1.
	int32 index = row == NULL ? -1 : fList->IndexOf(row);
	fWindow->Unlock();
	return index;
}


float
ListWindowTest::RowsTop()
{
	fWindow->Lock();
	// Probes one pixel at a time at x = 5. If the first row starts at y = 20 the result is 20, and
	// HeaderY gives 10; with no row it stops at 100.
	float y = 0;
	while (y < 100 && fList->RowAt(BPoint(5, y)) == NULL)
		y++;
	fWindow->Unlock();
	return y;
}


float
ListWindowTest::RowsBottom()
{
	// Below the rows: the horizontal scroll bar.
	return fWindow->Bounds().bottom - 14;
}


float
ListWindowTest::HeaderY()
{
	return RowsTop() / 2;
}


int32
ListWindowTest::FirstVisible()
{
	float top = RowsTop();
	Idle();
	fWindow->Lock();
	int32 index = fList->IndexOf(fList->RowAt(BPoint(5, top)));
	fWindow->Unlock();
	return index;
}


int32
ListWindowTest::LastVisible()
{
	Idle();
	fWindow->Lock();
	int32 index = fList->IndexOf(fList->RowAt(BPoint(5, RowsBottom())));
	fWindow->Unlock();
	return index;
}
