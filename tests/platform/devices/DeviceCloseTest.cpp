// Closing a device descriptor while other threads read from it.

#include <DeviceTesting.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// In microseconds: ten seconds, the limit for waits that should end almost at once.
const bigtime_t kPatience = 10000000;

// How a reading thread ended: the failing read's result and errno, and how many reads before it
// brought data.
struct ReadResult {
	ssize_t fResult;
	int fError;
	int64 fFrames;
};


// Reads until a read fails; what the failing read returned.
ReadResult
ReadUntilFailure(int device)
{
	ReadResult result = {0, 0, 0};
	uint8 buffer[2048];
	while (true) {
		// Cleared before each read, so that the errno saved belongs to the read that failed.
		errno = 0;
		ssize_t count = read(device, buffer, sizeof(buffer));
		if (count < 0) {
			result.fResult = count;
			result.fError = errno;
			return result;
		}
		// An empty read is neither a frame nor the end. Only a failure leaves the loop, so the
		// caller has to close the device.
		if (count > 0)
			result.fFrames++;
	}
}


// A driver whose reads wait for the test, whatever Close says: shows that
// the manager deletes a handle only once the last read has left it.
class LatchedDriver : public ScriptedDriver {
public:
	LatchedDriver() :
		ScriptedDriver("rt25xx"),
		fInRead(false),
		fOpen(false)
	{
		AddDevice("0", DeviceScript().Frame("late", 4));
	}

	// Lets the scripted driver open the device, then wraps its handle in one that waits. On
	// failure the caller's handle is left untouched.
	status_t Open(const char* device,
		std::unique_ptr<DeviceHandle>* handle) override
	{
		std::unique_ptr<DeviceHandle> scripted;
		status_t status = ScriptedDriver::Open(device, &scripted);
		if (status == B_OK)
			handle->reset(new LatchedHandle(this, std::move(scripted)));
		return status;
	}

	// Set by the reading thread once it is inside the driver. The test sets the other flag to let
	// it go on; neither is ever set back, so a driver serves one such wait.
	std::atomic<bool> fInRead;
	std::atomic<bool> fOpen;

private:
	class LatchedHandle : public DeviceHandle {
	public:
		LatchedHandle(LatchedDriver* driver,
			std::unique_ptr<DeviceHandle> scripted) :
			fDriver(driver),
			fScripted(std::move(scripted))
		{
		}

		ssize_t Read(void* buffer, size_t size) override
		{
			fDriver->fInRead = true;
			while (!fDriver->fOpen)
				std::this_thread::yield();
			// Reached only after the latch opens, which may be long after Close. The handle must
			// therefore still exist here.
			return fScripted->Read(buffer, size);
		}

		status_t Control(uint32 op, void* data) override
		{
			return fScripted->Control(op, data);
		}

		status_t Close() override
		{
			// Passed on without opening the latch, so a close cannot end the waiting read by
			// itself.
			return fScripted->Close();
		}

	private:
		// Borrowed: the driver has to outlive its handles. The scripted handle below is owned and
		// goes with this one.
		LatchedDriver* fDriver;
		std::unique_ptr<DeviceHandle> fScripted;
	};
};


class DeviceCloseTest : public testing::Test {
protected:
	void TearDown() override
	{
		// Each test mounts a tree of its own, so none may be left for the next.
		UnmountDeviceTree();
	}
};


TEST_F(DeviceCloseTest, CloseReleasesABlockedRead)
{
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	uint8 frame[24] = {0x80};
	radio->AddDevice("0",
		DeviceScript().Frame(frame, sizeof(frame)).ThenBlock());
	ASSERT_EQ(B_OK, MountDeviceTree(DeviceTree().AddDriver(radio)));

	int device = open("/dev/net/rt25xx/0", O_RDONLY);
	ASSERT_GE(device, 0);
	std::future<ReadResult> reader = std::async(std::launch::async,
		ReadUntilFailure, device);
	// Without this wait the close could come before the read has blocked, and the test would not
	// show a release.
	ASSERT_TRUE(radio->WaitForBlockedReads(1, kPatience));
	EXPECT_EQ(0, radio->CountFrees());

	EXPECT_EQ(0, close(device));
	ASSERT_EQ(std::future_status::ready,
		reader.wait_for(std::chrono::microseconds(kPatience)));
	ReadResult result = reader.get();
	EXPECT_EQ(-1, result.fResult);
	EXPECT_EQ(EBADF, result.fError);
	// The one scripted frame was delivered before the read that blocked.
	EXPECT_EQ(1, result.fFrames);

	// Freed once the read has left the driver, and closed for good.
	EXPECT_EQ(1, radio->CountFrees());
	uint8 buffer[16];
	errno = 0;
	EXPECT_EQ(-1, read(device, buffer, sizeof(buffer)));
	EXPECT_EQ(EBADF, errno);
}


TEST_F(DeviceCloseTest, FreeWaitsForTheReadInTheDriver)
{
	auto driver = std::make_shared<LatchedDriver>();
	ASSERT_EQ(B_OK, MountDeviceTree(DeviceTree().AddDriver(driver)));
	int device = open("/dev/net/rt25xx/0", O_RDONLY);
	ASSERT_GE(device, 0);

	std::future<ssize_t> reader = std::async(std::launch::async, [device] {
		uint8 buffer[16];
		return read(device, buffer, sizeof(buffer));
	});
	// Closing only makes sense here once the read is known to be inside the driver.
	while (!driver->fInRead)
		std::this_thread::yield();

	EXPECT_EQ(0, close(device));
	// The driver hears of the close at once, while the read is still in it; only the freeing is
	// put off.
	EXPECT_EQ(1, driver->CountCloses());
	EXPECT_EQ(0, driver->CountFrees());
	// Not handed out again while the read may still use it.
	int other = open("/dev/net/rt25xx/0", O_RDONLY);
	// open normally gives the lowest free number, which would be this one had close already
	// released it.
	EXPECT_NE(device, other);

	driver->fOpen = true;
	ASSERT_EQ(std::future_status::ready,
		reader.wait_for(std::chrono::microseconds(kPatience)));
	// The read fails although the script still holds the frame "late": data arriving after the
	// close is not handed out.
	EXPECT_EQ(-1, reader.get());
	EXPECT_EQ(1, driver->CountFrees());
	EXPECT_EQ(0, close(other));
	// No read is inside this second handle, so closing it frees it straight away.
	EXPECT_EQ(2, driver->CountFrees());
}


TEST_F(DeviceCloseTest, ReadersOnManyThreadsAndACloser)
{
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	uint8 frame[100] = {0x08, 0x02};
	// The script repeats without end, frame and empty read in turn, so nothing but the close stops
	// the readers.
	radio->AddDevice("0",
		DeviceScript().Frame(frame, sizeof(frame)).EmptyRead().ThenRepeat());
	ASSERT_EQ(B_OK, MountDeviceTree(DeviceTree().AddDriver(radio)));

	for (int round = 0; round < 20; round++) {
		int device = open("/dev/net/rt25xx/0", O_RDONLY);
		ASSERT_GE(device, 0);
		std::vector<std::future<ReadResult>> readers;
		for (int i = 0; i < 4; i++) {
			readers.push_back(
				std::async(std::launch::async, ReadUntilFailure, device));
		}
		// The count runs on over the rounds, so the goal rises with them: 100 in the first, 2000
		// in the last.
		while (radio->CountFramesDelivered() < (round + 1) * 100)
			std::this_thread::yield();
		EXPECT_EQ(0, close(device));

		for (auto& reader : readers) {
			ASSERT_EQ(std::future_status::ready,
				reader.wait_for(std::chrono::microseconds(kPatience)));
			EXPECT_EQ(-1, reader.get().fResult);
		}
		// Four readers shared the handle, yet it is freed once, and by the time the last of them
		// has returned.
		EXPECT_EQ(round + 1, radio->CountFrees());
	}
	EXPECT_EQ(radio->CountOpens(), radio->CountCloses());
}


TEST_F(DeviceCloseTest, ClosingTwiceFromTwoThreadsClosesOnce)
{
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	radio->AddDevice("0");
	ASSERT_EQ(B_OK, MountDeviceTree(DeviceTree().AddDriver(radio)));

	for (int round = 0; round < 100; round++) {
		int device = open("/dev/net/rt25xx/0", O_RDONLY);
		ASSERT_GE(device, 0);
		std::atomic<int> succeeded(0);
		// Both threads race to close the same number, and only the winner may see 0. They are
		// joined before the next round opens a device, or a late close could hit the new
		// descriptor.
		auto closer = [&] {
			if (close(device) == 0)
				succeeded++;
		};
		std::thread first(closer);
		std::thread second(closer);
		first.join();
		second.join();
		EXPECT_EQ(1, succeeded.load());
	}
	// One close and one free for each of the 100 rounds: the losing call never got as far as the
	// driver.
	EXPECT_EQ(100, radio->CountCloses());
	EXPECT_EQ(100, radio->CountFrees());
}

}
