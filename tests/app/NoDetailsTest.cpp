// The decoder add-on without its details entry point: this executable
// lives in a folder of its own whose add-ons/802.11 is that add-on.

#include "tests/app/AppFixture.h"

#include "handler/HandlerContract.h"

#include <ColumnListView.h>
#include <DumpView.h>
#include <InterfaceTesting.h>
#include <OutlineView.h>
#include <ScriptedDriver.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace InterfaceTesting;


// Without the details entry point the rows are still decoded, and an
// inspector shows the frame's bytes and times only.
TEST_F(AppTest, AnAddOnWithoutDetailsStillInspectsTheBytes)
{
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	radio->AddDevice("0", Beacons(1, 1));
	Launch(radio);
	StartAndDrain(OpenStartDialog());
	Stop();
	ASSERT_EQ(CountRows(), 1);
	EXPECT_EQ(Text(0, kSourceSlot), StationAddress(1));

	ASSERT_TRUE(fWindow->Lock());
	List()->SetFocusRow(int32(0), true);
	List()->MakeFocus(true);
	fWindow->Unlock();
	ASSERT_EQ(PressKey(fWindow, B_ENTER), B_OK);
	BWindow* inspector = WaitForWindow("Frame 1", 10000000);
	ASSERT_NE(inspector, nullptr);
	ASSERT_EQ(WaitForIdle(inspector, 10000000), B_OK);
	BOutlineView* fields = dynamic_cast<BOutlineView*>(
		FindView(inspector, "fields"));
	BDumpView* dump = dynamic_cast<BDumpView*>(FindView(inspector, "dump"));
	ASSERT_NE(fields, nullptr);
	ASSERT_NE(dump, nullptr);
	ASSERT_TRUE(inspector->Lock());
	std::vector<uint8> bytes(dump->Bytes(), dump->Bytes() + dump->CountBytes());
	std::vector<std::string> labels;
	for (int32 i = 0; i < fields->CountItems(); i++)
		labels.push_back(fields->ItemLabel(i));
	inspector->Unlock();
	EXPECT_EQ(bytes, BeaconFrame(1, 0));
	ASSERT_EQ(labels.size(), 3u);
	EXPECT_EQ(labels[0].rfind("Arrival time: ", 0), 0u);
	EXPECT_EQ(labels[1].rfind("Time since the first frame: ", 0), 0u);
	EXPECT_EQ(labels[2], "Frame: 40 bytes (the decoder add-on has no details)");
}
