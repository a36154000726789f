/*
 * Tests SimulatedRadio as a device: which entries it publishes, how Control answers, and how Read
 * delivers the frames of a RadioScene. Several tests run their own scene with the same seed beside
 * the device and compare the two frame by frame. The constructor's argument scales the scene's
 * speed: 1e7 makes frames due at once, 1e-5 makes the first one block, and the default is used to
 * check real timing. OpenEntry closes the handle at the end of a test; the blocking test closes it
 * by hand from another thread than the reader's.
 */
#include <OS.h>
#include <RadioScene.h>
#include <SimulatedRadio.h>
#include <ThreadTesting.h>
#include <WaitTesting.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

const uint32 kCaptureReadyRequest = 10006;
const bigtime_t kBlockedPatience = 10000000;
const uint32 kFrameTimeRequest = 10007;
const uint32 kDroppedFramesRequest = 10008;

typedef std::chrono::steady_clock Clock;

// Opens an entry and closes it again when the test is done with it.
class OpenEntry {
public:
	OpenEntry(SimulatedRadio& radio, const char* entry) :
		fStatus(radio.Open(entry, &fHandle))
	{
	}

	~OpenEntry()
	{
		if (fHandle)
			fHandle->Close();
	}

	// Must stay declared before fStatus. Members are initialized in this order, and the
	// initializer of fStatus calls Open, which fills fHandle; swapped, the handle's own
	// construction would come afterwards and discard it.
	std::unique_ptr<DeviceHandle> fHandle;
	status_t fStatus;
};


// Reads up to count frames, one per Read, and stops early at an error or an empty read. Callers
// compare the size of the result with count to notice that.
std::vector<std::vector<uint8>>
ReadFrames(DeviceHandle& handle, int count)
{
	std::vector<std::vector<uint8>> frames;
	uint8 buffer[2048];
	for (int i = 0; i < count; i++) {
		ssize_t size = handle.Read(buffer, sizeof(buffer));
		if (size <= 0)
			break;
		frames.emplace_back(buffer, buffer + size);
	}
	return frames;
}

}


TEST(SimulatedRadioTest, PublishesTwoEntriesAndRejectsOthers)
{
	SimulatedRadio radio;
	EXPECT_STREQ(radio.Name(), "rt25xx");
	EXPECT_EQ(radio.PublishDevices(), (std::vector<std::string>{"0", "1"}));
	for (const char* name : {"2", "", "00", "0/", "-1"}) {
		std::unique_ptr<DeviceHandle> handle;
		EXPECT_EQ(radio.Open(name, &handle), B_ENTRY_NOT_FOUND) << name;
	}
}


TEST(SimulatedRadioTest, ReadyRequestAnswersOneAndOthersAreRefused)
{
	SimulatedRadio radio;
	OpenEntry entry(radio, "0");
	ASSERT_EQ(entry.fStatus, B_OK);

	int32 ready = 0;
	EXPECT_EQ(entry.fHandle->Control(kCaptureReadyRequest, &ready), B_OK);
	EXPECT_EQ(ready, 1);

	// A refused request must leave the caller's value alone, so a marker is passed in and checked
	// after each code.
	int32 untouched = 77;
	for (uint32 op : {0u, 10005u, 10100u, 0xffffffffu}) {
		EXPECT_EQ(entry.fHandle->Control(op, &untouched), B_DEV_INVALID_IOCTL)
			<< op;
		EXPECT_EQ(untouched, 77);
	}
}


TEST(SimulatedRadioTest, NoFrameIsEverLostBelowTheReader)
{
	SimulatedRadio radio(1e7);
	OpenEntry entry(radio, "0");
	ASSERT_EQ(entry.fStatus, B_OK);
	uint8 buffer[2048];
	for (int i = 0; i < 100; i++)
		ASSERT_GT(entry.fHandle->Read(buffer, sizeof(buffer)), 0);

	// All eight bytes are written.
	uint64 dropped = ~0ull;
	EXPECT_EQ(entry.fHandle->Control(kDroppedFramesRequest, &dropped), B_OK);
	EXPECT_EQ(dropped, 0u);
	EXPECT_EQ(entry.fHandle->Control(kDroppedFramesRequest, nullptr),
		B_BAD_ADDRESS);
}


TEST(SimulatedRadioTest, EachOpenReadsTheSceneFromItsBeginning)
{
	// Fast enough that every frame is already due.
	SimulatedRadio radio(1e7);
	OpenEntry first(radio, "0");
	OpenEntry again(radio, "0");
	OpenEntry other(radio, "1");
	ASSERT_EQ(first.fStatus, B_OK);
	ASSERT_EQ(again.fStatus, B_OK);
	ASSERT_EQ(other.fStatus, B_OK);

	std::vector<std::vector<uint8>> frames = ReadFrames(*first.fHandle, 3000);
	ASSERT_EQ(frames.size(), 3000u);
	// The second handle is read after the first has consumed 3000 frames, so a position shared
	// between handles would show up as different frames.
	EXPECT_EQ(ReadFrames(*again.fHandle, 3000), frames);
	EXPECT_NE(ReadFrames(*other.fHandle, 3000), frames);

	RadioScene scene(SimulatedRadio::SeedOf(0));
	for (const std::vector<uint8>& frame : frames) {
		ASSERT_EQ(frame, scene.Peek().fData);
		scene.Pop();
	}
}


TEST(SimulatedRadioTest, EachFrameCarriesItsSceneTime)
{
	// Sped up far beyond what reads keep pace with: the reads lag the
	// scene, and the times must still be the scene's.
	SimulatedRadio radio(1e7);
	// The two clock readings bracket the moment of opening, which the test can't observe directly.
	bigtime_t beforeOpen = real_time_clock_usecs();
	OpenEntry entry(radio, "1");
	bigtime_t afterOpen = real_time_clock_usecs();
	ASSERT_EQ(entry.fStatus, B_OK);

	// No frame read yet: nothing to answer, nothing written.
	bigtime_t time = 77;
	EXPECT_EQ(entry.fHandle->Control(kFrameTimeRequest, &time), B_NOT_ALLOWED);
	EXPECT_EQ(time, 77);
	EXPECT_EQ(entry.fHandle->Control(kFrameTimeRequest, nullptr),
		B_BAD_ADDRESS);

	RadioScene scene(SimulatedRadio::SeedOf(1));
	uint8 buffer[2048];
	bigtime_t opened = 0;
	for (int i = 0; i < 3000; i++) {
		ASSERT_GT(entry.fHandle->Read(buffer, sizeof(buffer)), 0);
		ASSERT_EQ(entry.fHandle->Control(kFrameTimeRequest, &time), B_OK);
		// Asked again, the answer is still the last frame's.
		bigtime_t again = 0;
		ASSERT_EQ(entry.fHandle->Control(kFrameTimeRequest, &again), B_OK);
		ASSERT_EQ(again, time);
		if (i == 0) {
			// A frame's time is the opening time plus its scene time, so the first frame gives the
			// opening time by subtraction. Later frames must then match it exactly, with no drift
			// from late reads.
			opened = time - scene.Peek().fTime;
			EXPECT_GE(opened, beforeOpen);
			EXPECT_LE(opened, afterOpen);
		}
		ASSERT_EQ(time, opened + scene.Peek().fTime) << "frame " << i;
		scene.Pop();
	}
}


TEST(SimulatedRadioTest, ShortBufferGetsTheFrameTruncated)
{
	SimulatedRadio radio(1e7);
	OpenEntry entry(radio, "0");
	ASSERT_EQ(entry.fStatus, B_OK);
	RadioScene scene(SimulatedRadio::SeedOf(0));

	uint8 buffer[2048];
	for (int i = 0; i < 200; i++) {
		const std::vector<uint8>& frame = scene.Peek().fData;
		// Sizes vary between 1 and 40: i = 5 gives 1 + 35 = 36, i = 6 gives 1 + 42 % 40 = 3.
		// Frames shorter than the buffer are covered too, hence the min below.
		size_t size = 1 + (i * 7) % 40;
		ssize_t count = entry.fHandle->Read(buffer, size);
		ASSERT_EQ(count, ssize_t(std::min(size, frame.size())));
		ASSERT_TRUE(std::equal(buffer, buffer + count, frame.begin()));
		// The scene moves on by a whole frame even after a cut one: the rest of a truncated frame
		// is dropped and not returned by the next Read.
		scene.Pop();
	}
}


TEST(SimulatedRadioTest, FramesAreNotDeliveredBeforeTheyAreDue)
{
	RadioScene scene(SimulatedRadio::SeedOf(0));
	// Skips 100 frames, so due is the time of the 101st, the last one that ReadFrames fetches
	// below.
	for (int i = 0; i < 100; i++)
		scene.Pop();
	bigtime_t due = scene.Peek().fTime;

	// The reader's clock starts when it is opened.
	Clock::time_point start = Clock::now();
	SimulatedRadio radio;
	OpenEntry entry(radio, "0");
	ASSERT_EQ(entry.fStatus, B_OK);
	ASSERT_EQ(ReadFrames(*entry.fHandle, 101).size(), 101u);
	// Start was taken before the entry was opened, so the measured span can only be longer than
	// the reader's own. That makes this lower bound hold on a slow machine as well.
	EXPECT_GE(Clock::now() - start, std::chrono::microseconds(due));
}


TEST(SimulatedRadioTest, CloseReleasesABlockedReadAndLaterReadsFail)
{
	// Slowed down so far that the first frame is minutes away.
	SimulatedRadio radio(1e-5);
	std::unique_ptr<DeviceHandle> handle;
	ASSERT_EQ(radio.Open("1", &handle), B_OK);

	// Atomic because the main thread polls it while the reader sets it. The plain result is read
	// only after join, which orders the two threads.
	std::atomic<pid_t> task(0);
	ssize_t result = 0;
	std::thread reader([&] {
		task = ThreadTesting::CurrentTask();
		uint8 buffer[2048];
		result = handle->Read(buffer, sizeof(buffer));
	});
	EXPECT_TRUE(WaitTesting::WaitUntil([&] { return task.load() != 0; },
		kBlockedPatience));
	// Close has to meet a Read that is already blocked; closing earlier would test just a read on
	// a closed handle, which the end of the test does anyway.
	EXPECT_TRUE(ThreadTesting::WaitUntilAsleep(task, kBlockedPatience))
		<< "the read never blocked";

	Clock::time_point closing = Clock::now();
	EXPECT_EQ(handle->Close(), B_OK);
	reader.join();
	EXPECT_LT(result, 0);
	// The frame itself is minutes away, so returning within five seconds shows that Close woke the
	// reader.
	EXPECT_LT(Clock::now() - closing, std::chrono::seconds(5));

	uint8 buffer[16];
	EXPECT_LT(handle->Read(buffer, sizeof(buffer)), 0);
}


TEST(SimulatedRadioTest, ConcurrentReadersShareOneSceneWithoutLoss)
{
	SimulatedRadio radio(1e7);
	OpenEntry entry(radio, "0");
	ASSERT_EQ(entry.fStatus, B_OK);

	const int kPerThread = 2000;
	std::vector<std::vector<uint8>> seen[4];
	std::vector<std::thread> threads;
	// Each thread fills its own slot of seen, so the vectors need no lock; they are read after the
	// joins.
	for (auto& frames : seen) {
		threads.emplace_back(
			[&] { frames = ReadFrames(*entry.fHandle, kPerThread); });
	}
	for (std::thread& thread : threads)
		thread.join();

	// Together the readers got exactly the scene's first frames.
	std::multiset<std::vector<uint8>> together;
	for (auto& frames : seen) {
		EXPECT_EQ(frames.size(), size_t(kPerThread));
		together.insert(frames.begin(), frames.end());
	}
	std::multiset<std::vector<uint8>> expected;
	RadioScene scene(SimulatedRadio::SeedOf(0));
	for (int i = 0; i < 4 * kPerThread; i++) {
		expected.insert(scene.Peek().fData);
		scene.Pop();
	}
	EXPECT_EQ(together, expected);
}
