// The window's filter field: rows hidden, never removed, numbered as in the
// capture, live frames filtered as they arrive, sorting on what is shown, a
// save of everything, and an expression libpcap refuses.

#include "tests/app/WatchFixture.h"

#include "app/AppMessages.h"
#include "capture/Capture.h"
#include "capture/Packet.h"
#include "capture/filter/FrameFilter.h"

#include <ColumnListView.h>
#include <InterfaceTesting.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace InterfaceTesting;

namespace {

const char* const kStationTwo = "wlan addr2 00:11:22:33:44:02";


// 30 beacons, every third from station 2, the rest from station 1.
DeviceScript
Mixed()
{
	DeviceScript script;
	for (int i = 1; i <= 30; i++)
		script.Frame(BeaconFrame(i % 3 == 0 ? 2 : 1, static_cast<uint16>(i)));
	return script.ThenBlock();
}


std::vector<int32>
Range(int32 first, int32 last, int32 step)
{
	std::vector<int32> numbers;
	for (int32 n = first; step > 0 ? n <= last : n >= last; n += step)
		numbers.push_back(n);
	return numbers;
}

}


class WindowFilterTest : public WatchTest {
protected:
	bool BarHidden()
	{
		fWindow->Lock();
		bool hidden = FindView(fWindow, "filterbar")->IsHidden();
		fWindow->Unlock();
		return hidden;
	}
};


TEST_F(WindowFilterTest, HidesRowsKeepsTheirNumbersAndFiltersLiveFrames)
{
	StartCapture(false, Mixed());
	ASSERT_EQ(CountRows(), 30);
	Choose("View", "Filter\xE2\x80\xA6");
	Idle();
	EXPECT_FALSE(BarHidden());
	ASSERT_EQ(TypeText(fWindow, kStationTwo), B_OK);
	ASSERT_EQ(PressKey(fWindow, B_ENTER), B_OK);
	Idle();

	EXPECT_EQ(CountRows(), 30) << "hidden, not removed";
	EXPECT_EQ(ShownFrames(), Range(3, 30, 3));
	std::string status = Status();
	EXPECT_NE(status.find("30 frames \xC2\xB7 10 shown"), std::string::npos)
		<< status;

	// Live frames, each stations's in turn.
	Arrive(2, 2);
	Arrive(2, 1);
	Arrive(1, 2);
	EXPECT_EQ(CountRows(), 35);
	std::vector<int32> expected = Range(3, 30, 3);
	expected.insert(expected.end(), {31, 32, 35});
	EXPECT_EQ(ShownFrames(), expected);

	// Escape clears and hides it: every row, in capture order.
	ASSERT_EQ(PressKey(fWindow, B_ESCAPE), B_OK);
	Idle();
	EXPECT_TRUE(BarHidden());
	EXPECT_EQ(ShownFrames(), Range(1, 35, 1));
	status = Status();
	EXPECT_EQ(status.find("shown"), std::string::npos) << status;

	// Another filter over the same rows.
	Filter("not wlan addr2 00:11:22:33:44:02");
	EXPECT_EQ(ShownFrames().size(), 22u);
}


TEST_F(WindowFilterTest, SortingWorksOnWhatIsShown)
{
	StartCapture(false, Mixed());
	Filter(kStationTwo);
	// A second click on "Frame" sorts it descending.
	float header = (ListFrame().top + RowsTop()) / 2;
	Click(fWindow, BPoint(ListFrame().left + 20, header));
	Idle();
	EXPECT_EQ(ShownFrames(), Range(30, 3, -3));
	Arrive(1, 2);
	Arrive(1, 1);
	std::vector<int32> expected = {31};
	std::vector<int32> rest = Range(30, 3, -3);
	expected.insert(expected.end(), rest.begin(), rest.end());
	EXPECT_EQ(ShownFrames(), expected);
}


TEST_F(WindowFilterTest, ASaveWritesEveryFrame)
{
	StartCapture(false, Mixed());
	Filter(kStationTwo);
	Stop();
	std::string path = TemporaryDirectory() + "/filtered.pcap";
	SaveAs(path);
	::Capture saved(NULL);
	ASSERT_TRUE(saved.LoadPackets(path.c_str()));
	ASSERT_EQ(saved.fPackets->CountItems(), 30);
	for (int i = 0; i < 30; i++) {
		std::vector<uint8> frame = BeaconFrame(i % 3 == 2 ? 2 : 1,
			static_cast<uint16>(i + 1));
		BPacket* packet = saved.GetPacketAt(i);
		ASSERT_EQ(std::vector<uint8>(packet->fData,
					  packet->fData + packet->fLength),
			frame)
			<< "frame " << i + 1;
	}
	EXPECT_EQ(ShownFrames(), Range(3, 30, 3)) << "the filter stays on";
}


TEST_F(WindowFilterTest, AnExpressionThatDoesNotCompileChangesNothing)
{
	const char* const kBad = "wlan addr2 nonsense";
	FrameFilter reference;
	std::string message;
	ASSERT_FALSE(reference.Compile(kBad, &message));
	ASSERT_FALSE(message.empty());

	StartCapture(false, Mixed());
	struct Case {
		const char* before;
		std::vector<int32> shown;
	} cases[] = {
		{NULL, Range(1, 30, 1)},
		{kStationTwo, Range(3, 30, 3)},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.before != NULL ? test.before : "no filter");
		if (test.before != NULL)
			Filter(test.before);
		Filter(kBad);
		EXPECT_EQ(FilterError(), message) << "libpcap's own words";
		EXPECT_EQ(ShownFrames(), test.shown);
		Arrive(1, 1);
		std::string status = Status();
		EXPECT_EQ(status.find("shown") != std::string::npos,
			test.before != NULL)
			<< status;

		// Mended, the red goes.
		Filter(kStationTwo);
		EXPECT_EQ(FilterError(), "");
		ASSERT_EQ(PressKey(fWindow, B_ESCAPE), B_OK);
		Idle();
	}
}


// The invocation names a row among every row, as RowAt counts them: with
// rows hidden, the second row shown is frame 6, not the list's second row.
TEST_F(WindowFilterTest, AShownRowOpensItsOwnFrameInTheInspector)
{
	StartCapture(false, Mixed());
	Filter(kStationTwo);
	BColumnListView* list = dynamic_cast<BColumnListView*>(
		FindView(fWindow, "clv"));
	ASSERT_NE(list, nullptr);
	ASSERT_TRUE(fWindow->Lock());
	BRow* second = list->ShownRowAt(1);
	BPoint where(-1, -1);
	for (float y = 0; y < list->Bounds().bottom && where.y < 0; y++) {
		if (list->RowAt(BPoint(40, y)) == second && second != NULL)
			where = BPoint(40, y + 2);
	}
	fWindow->Unlock();
	ASSERT_GE(where.y, 0) << "the second row shown is not in view";
	ASSERT_EQ(ClickView(list, where, B_PRIMARY_MOUSE_BUTTON, 0, 2), B_OK);
	Idle();
	EXPECT_NE(WaitForWindow("Frame 6"), nullptr);
}
