// The Time column and the saved stamps of a live capture: each frame keeps
// the time it was captured, however long it waits for the window.

#include "tests/app/AppFixture.h"

#include "capture/Capture.h"
#include "capture/CaptureMessages.h"
#include "capture/Packet.h"

#include <Message.h>
#include <OS.h>
#include <RadioScene.h>
#include <SimulatedRadio.h>
#include <TypeConstants.h>
#include <WaitTesting.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

const bigtime_t kWait = 10000000;


// The window's arithmetic for the Time column.
float
Seconds(int64 micros)
{
	return static_cast<float>(static_cast<long double>(micros) / 1000000.0L);
}


bool
WaitUntilQueued(BWindow* window, int32 count)
{
	return WaitTesting::
		WaitUntil([&] { return window->CountQueuedMessages() >= count; },
			kWait);
}

}


class TimesTest : public AppTest {};


TEST_F(TimesTest, ABacklogKeepsEveryFramesCaptureTime)
{
	// Four times faster than real time; the scene's beacons stay 102.4 ms
	// apart in its own time.
	Launch(DeviceTree().AddDriver(std::make_shared<SimulatedRadio>(4.0)));
	BWindow* dialog = OpenStartDialog();
	ASSERT_NE(dialog, nullptr);
	PressAndWaitGone(dialog, "Start");
	// The start is queued for the window once the dialog is gone; locked
	// before it handled it, the window would never start the capture.
	Idle();

	// The window's thread kept busy while hundreds of frames arrive, as a
	// sort or a flood keeps it.
	ASSERT_TRUE(fWindow->Lock());
	bool queued = WaitUntilQueued(fWindow, 600);
	fWindow->Unlock();
	ASSERT_TRUE(queued);
	Stop();

	int32 rows = CountRows();
	ASSERT_GE(rows, 500);
	RadioScene scene(SimulatedRadio::SeedOf(0));
	const bigtime_t first = scene.Peek().fTime;
	std::vector<bigtime_t> offsets;
	for (int32 i = 0; i < rows; i++) {
		offsets.push_back(scene.Peek().fTime - first);
		scene.Pop();
		ASSERT_EQ(Time(i), Seconds(offsets.back())) << "row " << i;
	}

	std::string path = TemporaryDirectory() + "/backlog.pcap";
	SaveAs(path);
	::Capture saved(NULL);
	ASSERT_TRUE(saved.LoadPackets(path.c_str()));
	ASSERT_NE(saved.GetPacketAt(0), nullptr);
	const int64 start = saved.GetPacketAt(0)->fTimestamp;
	for (int32 i = 0; i < rows; i++) {
		BPacket* packet = saved.GetPacketAt(i);
		ASSERT_NE(packet, nullptr);
		ASSERT_EQ(packet->fTimestamp - start, offsets[i]) << "packet " << i;
	}
	EXPECT_EQ(saved.GetPacketAt(rows), nullptr);
}


TEST_F(TimesTest, APacketMessageIsTimedByItsTimeOrWhenHandled)
{
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	radio->AddDevice("0", Beacons(3, 1));
	Launch(radio);
	StartAndDrain(OpenStartDialog());
	ASSERT_EQ(CountRows(), 1);

	const int64 kGiven = 1700000000LL * 1000000 + 123456;
	struct Case {
		const char* what;
		bool hasTime;
		bool int64Time;
	} cases[] = {
		{"a time", true, true},
		{"no time", false, false},
		{"a time of another type", true, false},
	};
	bigtime_t before = real_time_clock_usecs();
	uint16 sequence = 1;
	for (const Case& test : cases) {
		std::vector<uint8> frame = BeaconFrame(9, sequence++);
		BMessage* message = new BMessage(CAPTURE_PACKET);
		ASSERT_EQ(message->AddData("packet", B_RAW_TYPE, frame.data(),
					  frame.size()),
			B_OK);
		status_t added = B_OK;
		if (test.hasTime && test.int64Time)
			added = message->AddInt64("time", kGiven);
		else if (test.hasTime)
			added = message->AddInt32("time", 5);
		ASSERT_EQ(added, B_OK);
		ASSERT_EQ(fWindow->PostMessage(message), B_OK);
	}
	Idle();
	bigtime_t after = real_time_clock_usecs();
	Stop();
	ASSERT_EQ(CountRows(), 4);

	std::string path = TemporaryDirectory() + "/posted.pcap";
	SaveAs(path);
	::Capture saved(NULL);
	ASSERT_TRUE(saved.LoadPackets(path.c_str()));
	for (size_t i = 0; i < std::size(cases); i++) {
		SCOPED_TRACE(cases[i].what);
		BPacket* packet = saved.GetPacketAt(i + 1);
		ASSERT_NE(packet, nullptr);
		std::vector<uint8> frame = BeaconFrame(9, i + 1);
		ASSERT_EQ(packet->fLength, frame.size());
		EXPECT_EQ(memcmp(packet->fData, frame.data(), frame.size()), 0);
		if (cases[i].int64Time) {
			EXPECT_EQ(packet->fTimestamp, kGiven);
		} else {
			EXPECT_GE(packet->fTimestamp, before);
			EXPECT_LE(packet->fTimestamp, after);
		}
	}
}
