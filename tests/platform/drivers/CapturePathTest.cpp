/*
 * Runs whole captures: a Device opened on a Capture takes frames from a driver, they reach the
 * FrameCollector as messages, and WaitFor hands them back for comparison. One test uses the
 * simulated radio and works out the expected frames from the same scene; the others use a TAP
 * interface and are skipped where none can be made. fDeviceIndex has to be chosen before the
 * Device is opened, and the Device is deleted while the collector is still running.
 */
#include "capture/Capture.h"
#include "capture/Device.h"
#include "tests/platform/drivers/FrameCollector.h"
#include "tests/platform/drivers/TapInterface.h"

#include <RadioScene.h>
#include <SimulatedRadio.h>
#include <String.h>

#include <gtest/gtest.h>

#include <string>

namespace {

typedef std::vector<uint8> Bytes;

const int kLinkRadiotap = 803;
// In microseconds, so ten seconds at most; WaitFor returns earlier once the frames are in.
const bigtime_t kPatience = 10000000;

int32
IndexOf(Capture& capture, const std::string& name)
{
	// The list ends at the first null device. Callers must check for -1 before using the result as
	// an index.
	for (int32 i = 0; capture.GetDevice(i) != nullptr; i++) {
		if (name == capture.GetDevice(i)->String())
			return i;
	}
	return -1;
}


// The collector runs for the test and quits with it.
class RunningCollector {
public:
	RunningCollector() :
		fLooper(new FrameCollector)
	{
		fLooper->Run();
	}

	~RunningCollector()
	{
		// Quit needs the looper locked and deletes it, so there is no delete here.
		fLooper->Lock();
		fLooper->Quit();
	}

	FrameCollector* fLooper;
};


Bytes
MacFrame(uint8 mark, size_t bodySize)
{
	// 26 header bytes with the mark at index 15. The body counts up from the mark and wraps: mark
	// 0xf0 gives 0xf0 to 0xff, then 0x00.
	Bytes frame = {0x88, 0x02, 0x2c, 0x00, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55,
		0x02, 0x66, 0x77, 0x88, 0x99, mark, 0x02, 0xaa, 0xbb, 0xcc, 0xdd, 0xee,
		0x20, 0x00, 0x00, 0x00};
	for (size_t i = 0; i < bodySize; i++)
		frame.push_back(static_cast<uint8>(mark + i));
	return frame;
}


Bytes
Join(Bytes head, const Bytes& tail)
{
	head.insert(head.end(), tail.begin(), tail.end());
	return head;
}

}


TEST(CapturePathTest, SimulatedRadioFramesReachTheLooperInSceneOrder)
{
	RunningCollector collector;
	Capture capture(collector.fLooper);
	ASSERT_GE(IndexOf(capture, "rt25xx/1"), 0);
	capture.fDeviceIndex = IndexOf(capture, "rt25xx/0");
	ASSERT_GE(capture.fDeviceIndex, 0);

	Device* device = new Device(&capture);
	ASSERT_TRUE(device->Open());
	std::vector<Bytes> frames = collector.fLooper->WaitFor(300, kPatience);
	delete device;

	ASSERT_GE(frames.size(), 300u);
	// The same seed yields the same scene, so frame i must equal the i-th one popped here.
	RadioScene scene(SimulatedRadio::SeedOf(0));
	for (size_t i = 0; i < frames.size(); i++) {
		ASSERT_EQ(frames[i], scene.Peek().fData) << "frame " << i;
		scene.Pop();
	}
}


TEST(CapturePathTest, TapFramesReachTheLooperAsBareMacFrames)
{
	TapInterface tap(kLinkRadiotap);
	if (!tap.IsReady())
		GTEST_SKIP() << "no TAP interface: " << tap.Failure();

	RunningCollector collector;
	Capture capture(collector.fLooper);
	capture.fDeviceIndex = IndexOf(capture, "wm3b2200bg/" + tap.Name());
	ASSERT_GE(capture.fDeviceIndex, 0);
	Device* device = new Device(&capture);
	ASSERT_TRUE(device->Open());

	const Bytes fcs = {0xde, 0xad, 0xbe, 0xef};
	const Bytes plain = {0, 0, 8, 0, 0, 0, 0, 0};
	const Bytes flagsFCS = {0, 0, 10, 0, 0x02, 0, 0, 0, 0x10, 0};
	const Bytes tsftFlagsFCS = {0, 0, 18, 0, 0x03, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7,
		8, 0x10, 0};
	// No FCS follows this header, though its filler repeats the 0x10 that marks one in flagsFCS.
	// Reading the flags from the wrong offset would cut four bytes off the frame.
	const Bytes tsftFlags = {0, 0, 18, 0, 0x03, 0, 0, 0, 0x10, 0x10, 0x10, 0x10,
		0x10, 0x10, 0x10, 0x10, 0x00, 0};
	const Bytes badVersion = {1, 0, 8, 0, 0, 0, 0, 0};

	std::vector<Bytes> expected;
	for (uint8 round = 0; round < 4; round++) {
		Bytes frame = MacFrame(round, 10 + round * 400);
		ASSERT_TRUE(tap.Write(Join(plain, frame)));
		expected.push_back(frame);
		ASSERT_TRUE(tap.Write(Join(Join(flagsFCS, frame), fcs)));
		expected.push_back(frame);
		ASSERT_TRUE(tap.Write(Join(Join(tsftFlagsFCS, frame), fcs)));
		expected.push_back(frame);
		ASSERT_TRUE(tap.Write(Join(tsftFlags, frame)));
		expected.push_back(frame);
		ASSERT_TRUE(tap.Write(Join(badVersion, MacFrame(0xee, 20))));
	}
	// Follows the last bad header: had that frame been delivered, it would show up ahead of this
	// one and break the comparison.
	Bytes last = MacFrame(0xf0, 100);
	ASSERT_TRUE(tap.Write(Join(plain, last)));
	expected.push_back(last);

	std::vector<Bytes> frames = collector.fLooper->WaitFor(expected.size(),
		kPatience);
	delete device;
	EXPECT_EQ(frames, expected);
}


TEST(CapturePathTest, TapThatIsDownRefusesToStart)
{
	TapInterface tap(kLinkRadiotap);
	if (!tap.IsReady())
		GTEST_SKIP() << "no TAP interface: " << tap.Failure();
	ASSERT_TRUE(tap.SetUp(false));

	RunningCollector collector;
	Capture capture(collector.fLooper);
	capture.fDeviceIndex = IndexOf(capture, "wm3b2200bg/" + tap.Name());
	ASSERT_GE(capture.fDeviceIndex, 0);
	Device* device = new Device(&capture);
	EXPECT_FALSE(device->Open());
	delete device;
}
