// The inspector window as a user reaches it: from the list by Enter or a
// double click, several at once, kept through Stop and a new capture, its
// fields and bytes pointing at each other, the keys, copying and closing.

#include "tests/app/AppFixture.h"

#include <AppDefs.h>
#include <Clipboard.h>
#include <ColumnListView.h>
#include <DumpView.h>
#include <InterfaceTesting.h>
#include <OutlineView.h>
#include <ScriptedDriver.h>
#include <String.h>
#include <WaitTesting.h>
#include <Window.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace InterfaceTesting;
using WaitTesting::WaitUntil;

namespace {

const bigtime_t kWait = 10000000;


BPoint
Middle(BRect frame)
{
	return BPoint((frame.left + frame.right) / 2,
		(frame.top + frame.bottom) / 2);
}


class InspectorTest : public AppTest {
protected:
	// Five beacons from station 1, captured and stopped.
	void CaptureBeacons()
	{
		auto radio = std::make_shared<ScriptedDriver>("rt25xx");
		radio->AddDevice("0", Beacons(1, 5));
		Launch(radio);
		Capture();
		ASSERT_EQ(CountRows(), 5);
	}

	// The middle of the list's row at index, found through RowAt.
	BPoint RowPoint(int32 index)
	{
		BColumnListView* list = List();
		EXPECT_TRUE(fWindow->Lock());
		BRow* row = list->RowAt(index, NULL);
		float top = -1;
		float bottom = -1;
		for (float y = 0; y < list->Bounds().bottom; y++) {
			if (list->RowAt(BPoint(40, y)) == row && row != NULL) {
				if (top < 0)
					top = y;
				bottom = y;
			}
		}
		fWindow->Unlock();
		EXPECT_GE(top, 0) << "row " << index << " is not in view";
		return BPoint(40, (top + bottom) / 2);
	}

	enum How {
		kEnter,
		kDoubleClick,
	};

	// Opens an inspector of the row and waits until it has drawn.
	BWindow* Inspect(int32 index, How how)
	{
		BPoint where = RowPoint(index);
		if (how == kEnter) {
			EXPECT_EQ(ClickView(List(), where), B_OK);
			Idle();
			EXPECT_EQ(PressKey(fWindow, B_ENTER), B_OK);
		} else {
			EXPECT_EQ(ClickView(List(), where, B_PRIMARY_MOUSE_BUTTON, 0, 2),
				B_OK);
		}
		Idle();
		std::string title = "Frame " + std::to_string(FrameNumber(index));
		BWindow* inspector = WaitForWindow(title.c_str(), kWait);
		EXPECT_NE(inspector, nullptr) << title;
		if (inspector != NULL) {
			EXPECT_EQ(WaitForIdle(inspector, kWait), B_OK);
		}
		return inspector;
	}

	static BOutlineView* Fields(BWindow* inspector)
	{
		return dynamic_cast<BOutlineView*>(FindView(inspector, "fields"));
	}

	static BDumpView* Dump(BWindow* inspector)
	{
		return dynamic_cast<BDumpView*>(FindView(inspector, "dump"));
	}

	static std::vector<uint8> Bytes(BWindow* inspector)
	{
		BDumpView* dump = Dump(inspector);
		EXPECT_TRUE(inspector->Lock());
		std::vector<uint8> bytes(dump->Bytes(),
			dump->Bytes() + dump->CountBytes());
		inspector->Unlock();
		return bytes;
	}

	// The first item whose label begins so, or -1.
	static int32 FindItem(BWindow* inspector, const char* prefix)
	{
		BOutlineView* fields = Fields(inspector);
		EXPECT_TRUE(inspector->Lock());
		int32 found = -1;
		for (int32 i = 0; i < fields->CountItems() && found < 0; i++) {
			if (strncmp(fields->ItemLabel(i), prefix, strlen(prefix)) == 0)
				found = i;
		}
		inspector->Unlock();
		return found;
	}

	static std::string SelectedLabel(BWindow* inspector)
	{
		BOutlineView* fields = Fields(inspector);
		EXPECT_TRUE(inspector->Lock());
		const char* label = fields->ItemLabel(fields->CurrentSelection());
		std::string text = label != NULL ? label : "";
		inspector->Unlock();
		return text;
	}

	static std::pair<size_t, size_t> Highlight(BWindow* inspector)
	{
		std::pair<size_t, size_t> range;
		EXPECT_TRUE(inspector->Lock());
		Dump(inspector)->GetHighlight(&range.first, &range.second);
		inspector->Unlock();
		return range;
	}

	// Clicks the item's row, which must be shown.
	static void ClickItem(BWindow* inspector, int32 item)
	{
		BOutlineView* fields = Fields(inspector);
		ASSERT_TRUE(inspector->Lock());
		const std::vector<int32>& shown = fields->ShownItems();
		int32 row = -1;
		for (int32 i = 0; i < int32(shown.size()); i++) {
			if (shown[i] == item)
				row = i;
		}
		BRect frame = row >= 0 ? fields->RowFrame(row) : BRect();
		frame.left += 60;
		inspector->Unlock();
		ASSERT_GE(row, 0) << "item " << item << " is not shown";
		ASSERT_EQ(ClickView(fields, Middle(frame)), B_OK);
		ASSERT_EQ(WaitForIdle(inspector, kWait), B_OK);
	}

	static void ClickByte(BWindow* inspector, size_t offset)
	{
		BDumpView* dump = Dump(inspector);
		ASSERT_TRUE(inspector->Lock());
		BRect frame = dump->ByteFrame(offset);
		inspector->Unlock();
		ASSERT_EQ(ClickView(dump, BPoint(frame.left + 3, Middle(frame).y)),
			B_OK);
		ASSERT_EQ(WaitForIdle(inspector, kWait), B_OK);
	}

	static std::string Clipboard()
	{
		BString text;
		be_clipboard->GetText(&text);
		return text.String();
	}

	static void Key(BWindow* inspector, int32 byte, uint32 modifiers = 0)
	{
		ASSERT_EQ(PressKey(inspector, byte, modifiers), B_OK);
		ASSERT_EQ(WaitForIdle(inspector, kWait), B_OK);
	}
};


TEST_F(InspectorTest, EnterAndDoubleClickOpenTheRowsFrame)
{
	CaptureBeacons();
	struct {
		How how;
		int32 row;
	} const cases[] = {{kEnter, 1}, {kDoubleClick, 3}};
	std::vector<BWindow*> open;
	for (const auto& test : cases) {
		BWindow* inspector = Inspect(test.row, test.how);
		ASSERT_NE(inspector, nullptr);
		// Station 1's beacon with the row's sequence number.
		EXPECT_EQ(Bytes(inspector), BeaconFrame(1, uint16(test.row)))
			<< "row " << test.row;
		EXPECT_GE(FindItem(inspector, "Arrival time: "), 0);
		EXPECT_GE(FindItem(inspector, "Time since the first frame: "), 0);
		EXPECT_GE(FindItem(inspector, "IEEE 802.11 Beacon frame"), 0);
		EXPECT_GE(FindItem(inspector, "SSID: rd"), 0);
		open.push_back(inspector);
	}

	// Both stay open, each its own frame, cascaded apart below the list's.
	std::vector<BWindow*> shown = ShownWindows();
	for (BWindow* inspector : open) {
		EXPECT_NE(std::find(shown.begin(), shown.end(), inspector),
			shown.end());
	}
	EXPECT_NE(open[0]->Frame().LeftTop(), open[1]->Frame().LeftTop());
	EXPECT_GT(open[0]->Frame().top, fWindow->Frame().top);
}


// The row's place is no frame number once the list is sorted otherwise.
TEST_F(InspectorTest, ARowOfAReversedListOpensItsOwnFrame)
{
	CaptureBeacons();
	// A click on the "Frame" title above the first row reverses the order.
	BPoint first = RowPoint(0);
	ASSERT_EQ(ClickView(List(), BPoint(first.x, 4)), B_OK);
	Idle();
	ASSERT_EQ(FrameNumber(0), 5);
	BWindow* inspector = Inspect(1, kDoubleClick);
	ASSERT_NE(inspector, nullptr);
	EXPECT_STREQ(inspector->Title(), "Frame 4");
	EXPECT_EQ(Bytes(inspector), BeaconFrame(1, 3));
}


TEST_F(InspectorTest, TheTimesReadToTheMicrosecond)
{
	CaptureBeacons();
	BWindow* inspector = Inspect(2, kEnter);
	ASSERT_NE(inspector, nullptr);
	int32 relative = FindItem(inspector, "Time since the first frame: ");
	ASSERT_GE(relative, 0);
	ASSERT_TRUE(inspector->Lock());
	std::string label = Fields(inspector)->ItemLabel(relative);
	std::string arrival = Fields(inspector)->ItemLabel(0);
	inspector->Unlock();
	// Six decimals of a non-negative time, in seconds.
	size_t point = label.find('.');
	ASSERT_NE(point, std::string::npos) << label;
	EXPECT_EQ(label.substr(point + 7), " seconds") << label;
	EXPECT_NE(label.find(": 0."), std::string::npos) << label;
	// "YYYY-MM-DD HH:MM:SS.uuuuuu" after the label.
	ASSERT_GE(arrival.size(), 14 + 26u) << arrival;
	EXPECT_EQ(arrival[14 + 4], '-') << arrival;
	EXPECT_EQ(arrival[14 + 19], '.') << arrival;
}


TEST_F(InspectorTest, InspectorsKeepTheirFrameThroughStopAndANewCapture)
{
	CaptureBeacons();
	BWindow* first = Inspect(0, kEnter);
	BWindow* second = Inspect(4, kDoubleClick);
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);

	// A new capture replaces every frame and row, and unloads the add-on
	// again once stopped.
	Choose("Capture", "Start");
	Answer("Warning", "Save capture?", "Don't save");
	StartAndDrain(WaitForWindow("Start", kWait));
	Stop();
	ASSERT_EQ(Title(), "Raydrift [Untitled 2]");

	EXPECT_EQ(Bytes(first), BeaconFrame(1, 0));
	EXPECT_EQ(Bytes(second), BeaconFrame(1, 4));
	// They still work: a click on a byte finds its field.
	ClickByte(second, 2);
	EXPECT_EQ(SelectedLabel(second).rfind("Duration", 0), 0u)
		<< SelectedLabel(second);
}


TEST_F(InspectorTest, FieldsHighlightTheirBytesAndBytesSelectTheirField)
{
	CaptureBeacons();
	BWindow* inspector = Inspect(0, kEnter);
	ASSERT_NE(inspector, nullptr);

	// Field to bytes: offset and length as the decoder gave them.
	struct {
		const char* label;
		size_t offset;
		size_t length;
	} const fields[] = {
		{"Duration", 2, 2},
		{"Transmitter address", 10, 6},
		{"BSS Id", 16, 6},
		{"Frame: 40 bytes", 0, 40},
		{"Arrival time", 0, 0},
	};
	for (const auto& field : fields) {
		int32 item = FindItem(inspector, field.label);
		ASSERT_GE(item, 0) << field.label;
		ClickItem(inspector, item);
		EXPECT_EQ(Highlight(inspector),
			std::make_pair(field.offset, field.length))
			<< field.label;
	}

	// Bytes to fields: the innermost field holding the byte, and its own
	// bytes highlighted.
	struct {
		size_t offset;
		const char* label;
	} const bytes[] = {
		{2, "Duration"},
		{10, "Transmitter address"},
		{17, "BSS Id"},
		{24, "Timestamp"},
		{39, "SSID: rd"},
	};
	for (const auto& byte : bytes) {
		ClickByte(inspector, byte.offset);
		std::string label = SelectedLabel(inspector);
		EXPECT_EQ(label.rfind(byte.label, 0), 0u)
			<< "byte " << byte.offset << " selected " << label;
		std::pair<size_t, size_t> range = Highlight(inspector);
		EXPECT_LE(range.first, byte.offset) << label;
		EXPECT_GT(range.first + range.second, byte.offset) << label;
	}
}


TEST_F(InspectorTest, TabMovesTheKeysAndCtrlCCopiesWhatHasThem)
{
	CaptureBeacons();
	BWindow* inspector = Inspect(0, kEnter);
	ASSERT_NE(inspector, nullptr);
	BOutlineView* fields = Fields(inspector);
	BDumpView* dump = Dump(inspector);
	auto focus = [&] {
		EXPECT_TRUE(inspector->Lock());
		BView* view = inspector->CurrentFocus();
		inspector->Unlock();
		return view;
	};
	EXPECT_EQ(focus(), fields);

	int32 item = FindItem(inspector, "BSS Id");
	ClickItem(inspector, item);
	Key(inspector, 'c', B_COMMAND_KEY);
	EXPECT_EQ(Clipboard(), "BSS Id: 00:11:22:33:44:01");

	// Down moves to the next field, which the copy then takes.
	Key(inspector, B_DOWN_ARROW);
	ASSERT_TRUE(inspector->Lock());
	std::string next = fields->ItemLabel(fields->CurrentSelection());
	inspector->Unlock();
	Key(inspector, 'c', B_COMMAND_KEY);
	EXPECT_EQ(Clipboard(), next);

	Key(inspector, B_TAB);
	EXPECT_EQ(focus(), dump);
	// The dump's keys choose bytes: the first three of the frame.
	Key(inspector, B_HOME);
	Key(inspector, B_RIGHT_ARROW, B_SHIFT_KEY);
	Key(inspector, B_RIGHT_ARROW, B_SHIFT_KEY);
	Key(inspector, 'c', B_COMMAND_KEY);
	EXPECT_EQ(Clipboard(), "800000");

	Key(inspector, B_TAB);
	EXPECT_EQ(focus(), fields);
	Key(inspector, 'c', B_COMMAND_KEY);
	EXPECT_EQ(Clipboard(), next);
}


TEST_F(InspectorTest, EscapeAndCtrlWCloseOnlyTheirInspector)
{
	CaptureBeacons();
	struct {
		int32 byte;
		uint32 modifiers;
	} const keys[] = {{B_ESCAPE, 0}, {'w', B_COMMAND_KEY}};
	for (const auto& key : keys) {
		BWindow* inspector = Inspect(1, kEnter);
		ASSERT_NE(inspector, nullptr);
		ASSERT_EQ(PressKey(inspector, key.byte, key.modifiers), B_OK);
		EXPECT_EQ(WaitForWindowToQuit(inspector, kWait), B_OK);
		// The main window stays, with its rows.
		EXPECT_EQ(CountRows(), 5);
		EXPECT_EQ(Title().rfind("Raydrift", 0), 0u);
	}
}

}
