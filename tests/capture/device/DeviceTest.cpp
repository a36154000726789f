// The device reader against scripted drivers and the simulated radio: every
// state of a Device, the messages it posts, the times they carry, and its
// end while the driver blocks or floods.

#include "capture/Device.h"
#include "capture/Capture.h"
#include "tests/capture/device/PacketLooper.h"

#include <AllocatorTesting.h>
#include <DeviceTesting.h>
#include <Message.h>
#include <OS.h>
#include <RadioScene.h>
#include <SimulatedRadio.h>
#include <WaitTesting.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace {

const bigtime_t kPatience = 10000000;

std::vector<uint8>
NumberedFrame(uint32 number, size_t size)
{
	std::vector<uint8> frame(size);
	for (size_t i = 0; i < size; i++)
		frame[i] = static_cast<uint8>(number * 7 + i);
	if (size >= sizeof(number))
		memcpy(frame.data(), &number, sizeof(number));
	return frame;
}


// Deletes a device on another thread; true when the delete came back
// within the patience of a test (it must never block).
bool
DeleteReturns(Device* device)
{
	std::future<void> done = std::async(std::launch::async,
		[device] { delete device; });
	return done.wait_for(std::chrono::microseconds(kPatience))
		== std::future_status::ready;
}


class DeviceTest : public testing::Test {
protected:
	void SetUp() override
	{
		fLooper = new PacketLooper;
		fLooper->Run();
	}

	void TearDown() override
	{
		delete fCapture;
		fLooper->QuitAndDelete();
		UnmountDeviceTree();
	}

	// One scripted radio with the given devices; the capture is made after
	// mounting, as it discovers the devices at construction.
	std::shared_ptr<ScriptedDriver> MountRadio(
		const std::vector<std::pair<std::string, DeviceScript>>& devices)
	{
		auto radio = std::make_shared<ScriptedDriver>("rt25xx");
		for (const auto& device : devices)
			radio->AddDevice(device.first.c_str(), device.second);
		EXPECT_EQ(B_OK, MountDeviceTree(DeviceTree().AddDriver(radio)));
		MakeCapture();
		return radio;
	}

	void MakeCapture()
	{
		delete fCapture;
		fCapture = new Capture(fLooper);
	}

	PacketLooper* fLooper = nullptr;
	Capture* fCapture = nullptr;
};


TEST_F(DeviceTest, RefusedDevicesNeverRead)
{
	struct Case {
		const char* what;
		DeviceScript script;
		int32 index;
		int32 expectedOpens;
	} cases[] = {
		{"index past the end", DeviceScript(), 1, 0},
		{"negative index", DeviceScript(), -1, 0},
		{"device cannot be opened", DeviceScript().FailOpen(), 0, 0},
		{"driver answers 0", DeviceScript().Answer(0), 0, 1},
		{"driver answers 2", DeviceScript().Answer(2), 0, 1},
		{"request fails without an answer", DeviceScript().FailReadyRequest(),
			0, 1},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		DeviceScript script = test.script;
		auto radio = MountRadio(
			{{"0", script.Frame(NumberedFrame(1, 30)).ThenRepeat()}});
		ASSERT_STREQ("rt25xx/0", fCapture->GetDevice(0)->String());
		fCapture->fDeviceIndex = test.index;

		Device* device = new Device(fCapture);
		EXPECT_FALSE(device->Open());
		EXPECT_EQ(test.expectedOpens, radio->CountOpens());
		// Refused after opening: the descriptor stays open until deleted.
		EXPECT_EQ(0, radio->CountCloses());

		EXPECT_TRUE(DeleteReturns(device));
		EXPECT_EQ(test.expectedOpens, radio->CountCloses());
		EXPECT_EQ(test.expectedOpens, radio->CountFrees());
		EXPECT_EQ(0, radio->CountReads());
	}
	fLooper->Drain();
	EXPECT_EQ(0u, fLooper->CountPackets());
	EXPECT_EQ(0, fLooper->CountMalformed());
}


TEST_F(DeviceTest, NoDeviceOrAPathTooLongIsRefused)
{
	// No supported driver at all.
	auto other = std::make_shared<ScriptedDriver>("rt25xxx");
	other->AddDevice("0");
	ASSERT_EQ(B_OK, MountDeviceTree(DeviceTree().AddDriver(other)));
	MakeCapture();
	ASSERT_EQ(nullptr, fCapture->GetDevice(0));
	Device* device = new Device(fCapture);
	EXPECT_FALSE(device->Open());
	EXPECT_TRUE(DeleteReturns(device));
	EXPECT_EQ(0, other->CountOpens());

	// "/dev/net/rt25xx/" and this name do not fit the reader's path.
	auto radio = MountRadio({{std::string(250, 'd'), DeviceScript()}});
	ASSERT_NE(nullptr, fCapture->GetDevice(0));
	device = new Device(fCapture);
	EXPECT_FALSE(device->Open());
	EXPECT_TRUE(DeleteReturns(device));
	EXPECT_EQ(0, radio->CountOpens());
}


TEST_F(DeviceTest, TheDroppedFramesAreTheDriversOwnCount)
{
	const uint64 kUntouched = 12345;
	struct Case {
		const char* what;
		DeviceScript script;
		bool answered;
		uint64 expected;
	} cases[] = {
		{"none dropped", DeviceScript(), true, 0},
		{"a flood's worth", DeviceScript().Dropped(946050), true, 946050},
		// Past 32 bits: the whole uint64 is the driver's.
		{"past 32 bits", DeviceScript().Dropped(1ull << 40 | 7), true,
			1ull << 40 | 7},
		{"no count kept", DeviceScript().FailDroppedRequest(), false,
			kUntouched},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		DeviceScript script = test.script;
		MountRadio({{"0", script.ThenBlock()}});
		Device* device = new Device(fCapture);
		uint64 count = kUntouched;
		EXPECT_FALSE(device->GetDroppedFrames(&count)) << "before Open";
		ASSERT_TRUE(device->Open());
		EXPECT_EQ(device->GetDroppedFrames(&count), test.answered);
		EXPECT_EQ(count, test.expected);
		device->Close();
		count = kUntouched;
		EXPECT_FALSE(device->GetDroppedFrames(&count)) << "after Close";
		EXPECT_EQ(count, kUntouched);
		EXPECT_TRUE(DeleteReturns(device));
		UnmountDeviceTree();
	}
}


TEST_F(DeviceTest, NeverOpenedDeviceIsDeletedAtOnce)
{
	auto radio = MountRadio({{"0", DeviceScript()}});
	EXPECT_TRUE(DeleteReturns(new Device(fCapture)));
	EXPECT_EQ(0, radio->CountOpens());
	EXPECT_EQ(0, radio->CountReads());
}


TEST_F(DeviceTest, PostsOneMessagePerFrameInOrder)
{
	DeviceScript script;
	std::vector<std::vector<uint8>> expected;
	const size_t sizes[] = {1, 24, 2048, 100, 2047, 3000, 60};
	for (uint32 i = 0; i < 7; i++) {
		std::vector<uint8> frame = NumberedFrame(i, sizes[i]);
		script.Frame(frame).EmptyRead().EmptyRead();
		// A frame longer than the reader's buffer arrives cut to 2048.
		frame.resize(std::min<size_t>(frame.size(), 2048));
		expected.push_back(frame);
	}
	for (uint32 i = 7; i < 2000; i++) {
		std::vector<uint8> frame = NumberedFrame(i, 10 + i % 500);
		script.Frame(frame);
		expected.push_back(frame);
	}
	auto radio = MountRadio({{"0", script.ThenBlock()}});

	Device* device = new Device(fCapture);
	ASSERT_TRUE(device->Open());
	ASSERT_TRUE(fLooper->WaitForPackets(expected.size(), kPatience));
	ASSERT_TRUE(radio->WaitForBlockedReads(1, kPatience));

	// The reader is blocked in the driver: deleting releases it.
	EXPECT_TRUE(DeleteReturns(device));
	EXPECT_EQ(1, radio->CountCloses());
	EXPECT_EQ(1, radio->CountFrees());
	// Every step was read once, and the blocking read once more.
	EXPECT_EQ(static_cast<int64>(expected.size() + 14 + 1),
		radio->CountReads());

	fLooper->Drain();
	EXPECT_EQ(0, fLooper->CountMalformed());
	std::vector<std::vector<uint8>> packets = fLooper->Packets();
	ASSERT_EQ(expected.size(), packets.size());
	for (size_t i = 0; i < expected.size(); i++)
		ASSERT_EQ(expected[i], packets[i]) << "packet " << i;
}


TEST_F(DeviceTest, AFailingReadEndsTheReader)
{
	auto radio = MountRadio({{"0",
		DeviceScript()
			.Frame(NumberedFrame(1, 40))
			.EmptyRead()
			.Frame(NumberedFrame(2, 50))
			.ThenFail(B_IO_ERROR)}});
	Device* device = new Device(fCapture);
	ASSERT_TRUE(device->Open());
	ASSERT_TRUE(fLooper->WaitForPackets(2, kPatience));
	ASSERT_TRUE(WaitTesting::WaitUntil([&] { return radio->CountReads() >= 4; },
		kPatience));

	// Ended: the reader left the descriptor open and never read again.
	EXPECT_TRUE(WaitTesting::WaitUntil(
		[&] { return resume_thread(device->fThread) == B_BAD_THREAD_ID; },
		kPatience))
		<< "the reader runs on after its read failed";
	EXPECT_EQ(4, radio->CountReads());
	EXPECT_EQ(0, radio->CountCloses());
	EXPECT_TRUE(DeleteReturns(device));
	EXPECT_EQ(1, radio->CountCloses());
	EXPECT_EQ(4, radio->CountReads());
	fLooper->Drain();
	EXPECT_EQ(2u, fLooper->CountPackets());
}


TEST_F(DeviceTest, AReaderBlockedForeverIsReleasedByDelete)
{
	auto radio = MountRadio({{"0", DeviceScript().ThenBlock()}});
	Device* device = new Device(fCapture);
	ASSERT_TRUE(device->Open());
	ASSERT_TRUE(radio->WaitForBlockedReads(1, kPatience));
	EXPECT_TRUE(DeleteReturns(device));
	EXPECT_EQ(0, radio->CountBlockedReads());
	EXPECT_EQ(1, radio->CountFrees());
	fLooper->Drain();
	EXPECT_EQ(0u, fLooper->CountPackets());
}


TEST_F(DeviceTest, NothingIsPostedAfterTheDestructorReturned)
{
	auto radio = MountRadio({{"0",
		DeviceScript().Frame(NumberedFrame(3, 80)).EmptyRead().ThenRepeat()}});
	Device* device = new Device(fCapture);
	ASSERT_TRUE(device->Open());
	ASSERT_TRUE(fLooper->WaitForPackets(1000, kPatience));
	thread_id reader = device->fThread;
	EXPECT_TRUE(DeleteReturns(device));

	int64 delivered = radio->CountFramesDelivered();
	int64 reads = radio->CountReads();
	// No reader is left to read or post.
	EXPECT_EQ(B_BAD_THREAD_ID, resume_thread(reader));
	fLooper->Drain();
	EXPECT_EQ(reads, radio->CountReads());
	EXPECT_EQ(delivered,
		static_cast<int64>(fLooper->CountPackets())
			+ fLooper->CountDroppedMessages());
	EXPECT_EQ(0, fLooper->CountMalformed());
}


TEST_F(DeviceTest, ThousandOpenDeleteCyclesWhileFramesFlow)
{
	auto radio = MountRadio({{"0",
		DeviceScript()
			.Frame(NumberedFrame(4, 64))
			.EmptyRead()
			.Frame(NumberedFrame(5, 200))
			.ThenRepeat()}});
	const int kCycles = 1000;
	for (int i = 0; i < kCycles; i++) {
		Device* device = new Device(fCapture);
		ASSERT_TRUE(device->Open()) << "cycle " << i;
		delete device;
	}
	EXPECT_EQ(kCycles, radio->CountOpens());
	EXPECT_EQ(kCycles, radio->CountCloses());
	EXPECT_EQ(kCycles, radio->CountFrees());

	fLooper->Drain();
	EXPECT_EQ(radio->CountFramesDelivered(),
		static_cast<int64>(fLooper->CountPackets())
			+ fLooper->CountDroppedMessages());
	EXPECT_EQ(0, fLooper->CountMalformed());
}


TEST_F(DeviceTest, FramesOfADriverThatCannotTellCarryTheClockAtTheRead)
{
	DeviceScript script;
	for (uint32 i = 0; i < 50; i++)
		script.Frame(NumberedFrame(i, 40));
	MountRadio({{"0", script.ThenBlock()}});
	bigtime_t before = real_time_clock_usecs();
	Device* device = new Device(fCapture);
	ASSERT_TRUE(device->Open());
	ASSERT_TRUE(fLooper->WaitForPackets(50, kPatience));
	bigtime_t after = real_time_clock_usecs();
	delete device;
	fLooper->Drain();
	EXPECT_EQ(0, fLooper->CountMalformed());
	std::vector<bigtime_t> times = fLooper->Times();
	ASSERT_EQ(50u, times.size());
	EXPECT_GE(times.front(), before);
	EXPECT_LE(times.back(), after);
	EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
}


TEST_F(DeviceTest, FramesOfTheSimulatedRadioCarryTheirSceneTime)
{
	// Faster than real time: every frame has the time its scene plays it,
	// however late it is read or handled.
	ASSERT_EQ(B_OK,
		MountDeviceTree(
			DeviceTree().AddDriver(std::make_shared<SimulatedRadio>(100.0))));
	MakeCapture();
	Device* device = new Device(fCapture);
	ASSERT_TRUE(device->Open());
	ASSERT_TRUE(fLooper->WaitForPackets(2000, kPatience));
	delete device;
	fLooper->Drain();
	EXPECT_EQ(0, fLooper->CountMalformed());
	ASSERT_EQ(0, fLooper->CountDroppedMessages());
	// Only frames posted before the delete: one read as the descriptor
	// closed finds the driver gone and takes the clock.
	std::vector<bigtime_t> times = fLooper->Times();
	ASSERT_GE(times.size(), 2000u);
	RadioScene scene(SimulatedRadio::SeedOf(0));
	const bigtime_t first = scene.Peek().fTime;
	for (size_t i = 0; i < 2000; i++) {
		ASSERT_EQ(times[i] - times[0], scene.Peek().fTime - first)
			<< "frame " << i;
		scene.Pop();
	}
}


TEST_F(DeviceTest, AFrameWhoseMessageCannotBeMadeIsCountedAsDropped)
{
	// More frames than a batch of free blocks another thread might hand
	// back meanwhile.
	const int64 kFrames = 600;
	DeviceScript script;
	for (uint32 i = 0; i < kFrames; i++)
		script.Frame(NumberedFrame(i, 100));
	auto radio = MountRadio({{"0", script.ThenBlock()}});
	Device* device = new Device(fCapture);

	// No memory left, and every free block a message could come from
	// taken: the reader cannot make its messages.
	AllocatorTesting::SetSystemMemoryExhausted(true);
	std::vector<BMessage*> held;
	while (BMessage* message = new BMessage)
		held.push_back(message);
	bool opened = device->Open();
	bool blocked = opened && radio->WaitForBlockedReads(1, kPatience);
	AllocatorTesting::SetSystemMemoryExhausted(false);
	for (BMessage* message : held)
		delete message;
	ASSERT_TRUE(opened);
	ASSERT_TRUE(blocked);

	EXPECT_TRUE(DeleteReturns(device));
	fLooper->Drain();
	EXPECT_EQ(kFrames, radio->CountFramesDelivered());
	EXPECT_GT(fLooper->CountDroppedMessages(), 0);
	EXPECT_EQ(kFrames,
		static_cast<int64>(fLooper->CountPackets())
			+ fLooper->CountDroppedMessages());
	EXPECT_EQ(0, fLooper->CountMalformed());
}

}
