#include "tests/platform/drivers/RawSocketCapability.h"
#include "tests/platform/drivers/TapInterface.h"

#include <MonitorBridge.h>
#include <OS.h>
#include <ThreadTesting.h>
#include <WaitTesting.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const uint32 kCaptureReadyRequest = 10006;
const bigtime_t kBlockedPatience = 10000000;
const uint32 kFrameTimeRequest = 10007;
const uint32 kDroppedFramesRequest = 10008;
const int kLinkIEEE80211 = 801;
const int kLinkRadiotap = 803;

typedef std::vector<uint8> Bytes;

// A data frame to DS with a short body: 24 header bytes and 8 of LLC/SNAP.
Bytes
MacFrame(uint8 mark)
{
	Bytes frame = {0x08, 0x01, 0x2c, 0x00, 0x02, 0x11, 0x22, 0x33, 0x44, 0x55,
		0x02, 0x66, 0x77, 0x88, 0x99, mark, 0x02, 0xaa, 0xbb, 0xcc, 0xdd, 0xee,
		0x10, 0x00, 0xaa, 0xaa, 0x03, 0x00, 0x00, 0x00, 0x08, 0x06};
	return frame;
}


Bytes
Join(Bytes head, const Bytes& tail)
{
	head.insert(head.end(), tail.begin(), tail.end());
	return head;
}


const Bytes kFCS = {0xde, 0xad, 0xbe, 0xef};
const Bytes kPlainHeader = {0, 0, 8, 0, 0, 0, 0, 0};
const Bytes kFlagsNoFCS = {0, 0, 10, 0, 0x02, 0, 0, 0, 0x02, 0};
const Bytes kFlagsFCS = {0, 0, 10, 0, 0x02, 0, 0, 0, 0x10, 0};
const Bytes kTsftFlagsFCS = {0, 0, 18, 0, 0x03, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8,
	0x10, 0};


class MonitorBridgeTapTest : public ::testing::Test {
protected:
	// False when the test cannot go on: skipped for want of privileges,
	// or failed.
	bool Open(int linkType)
	{
		fTap.reset(new TapInterface(linkType));
		if (!fTap->IsReady()) {
			[this] {
				GTEST_SKIP() << "no TAP interface: " << fTap->Failure();
			}();
			return false;
		}
		EXPECT_EQ(fBridge.Open(fTap->Name().c_str(), &fHandle), B_OK)
			<< fTap->Failure();
		return fHandle != nullptr;
	}

	void TearDown() override
	{
		if (fHandle)
			fHandle->Close();
	}

	// Writes the frame and returns once the clock has passed the moment
	// the write returned, so no later event can share its time.
	bool WriteAt(const Bytes& frame, bigtime_t* before, bigtime_t* after)
	{
		*before = real_time_clock_usecs();
		bool written = fTap->Write(frame);
		*after = real_time_clock_usecs();
		while (real_time_clock_usecs() <= *after) {
		}
		return written;
	}

	bigtime_t FrameTime()
	{
		bigtime_t time = -1;
		EXPECT_EQ(fHandle->Control(kFrameTimeRequest, &time), B_OK);
		return time;
	}

	uint64 Dropped()
	{
		uint64 dropped = ~0ull;
		EXPECT_EQ(fHandle->Control(kDroppedFramesRequest, &dropped), B_OK);
		return dropped;
	}

	// Writes frames to the TAP, none of them read, until the kernel has
	// dropped some for want of room in the socket's buffer; the frames
	// written, or 0 when none was dropped.
	uint64 FloodUntilDropped(uint64 droppedBefore)
	{
		const Bytes frame = Join(kPlainHeader, MacFrame(0x5a));
		const uint64 kMost = 4000000;
		const uint64 kBetweenChecks = 5000;
		for (uint64 written = 0; written < kMost;) {
			for (uint64 i = 0; i < kBetweenChecks; i++, written++) {
				if (!fTap->Write(frame))
					return 0;
			}
			if (Dropped() > droppedBefore)
				return written;
		}
		return 0;
	}

	Bytes Read()
	{
		uint8 buffer[2048];
		ssize_t count = fHandle->Read(buffer, sizeof(buffer));
		if (count < 0)
			return Bytes();
		return Bytes(buffer, buffer + count);
	}

	MonitorBridge fBridge;
	std::unique_ptr<TapInterface> fTap;
	std::unique_ptr<DeviceHandle> fHandle;
};

}


TEST_F(MonitorBridgeTapTest, RadiotapFramesArriveAsBareMacFrames)
{
	if (!Open(kLinkRadiotap))
		return;

	struct Case {
		const char* name;
		Bytes header;
		bool fcs;
		bool delivered;
	};
	const Case cases[] = {
		{"plain header", kPlainHeader, false, true},
		{"flags, no FCS", kFlagsNoFCS, false, true},
		{"flags with FCS", kFlagsFCS, true, true},
		{"TSFT before flags with FCS", kTsftFlagsFCS, true, true},
		{"version 1", {1, 0, 8, 0, 0, 0, 0, 0}, false, false},
		{"length below 8", {0, 0, 4, 0, 0, 0, 0, 0}, false, false},
		{"length past the frame", {0, 0, 0xff, 0x0f, 0, 0, 0, 0}, false, false},
		{"flags past the header", {0, 0, 8, 0, 0x02, 0, 0, 0}, false, false},
		{"FCS flagged, frame too short for it",
			{0, 0, 12, 0, 0x02, 0, 0, 0, 0x10, 0, 0, 0}, false, false},
	};

	uint8 mark = 0;
	for (const Case& test : cases) {
		SCOPED_TRACE(test.name);
		Bytes frame = MacFrame(mark++);
		if (!test.delivered && test.header.size() == 12)
			frame.resize(3);
		Bytes written = Join(test.header, frame);
		if (test.fcs)
			written = Join(written, kFCS);
		ASSERT_TRUE(fTap->Write(written));
		// A dropped frame must not stand in for the next good one.
		Bytes sentinel = MacFrame(0xf0);
		ASSERT_TRUE(fTap->Write(Join(kPlainHeader, sentinel)));
		if (test.delivered) {
			EXPECT_EQ(Read(), frame);
		}
		EXPECT_EQ(Read(), sentinel);
	}

	// A header with nothing after it carries no frame at all.
	ASSERT_TRUE(fTap->Write({0, 0, 14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
	ASSERT_TRUE(fTap->Write(Join(kPlainHeader, MacFrame(0xf1))));
	EXPECT_EQ(Read(), MacFrame(0xf1));
}


TEST_F(MonitorBridgeTapTest, IEEE80211FramesArriveAsTheyAre)
{
	if (!Open(kLinkIEEE80211))
		return;
	int32 ready = 0;
	EXPECT_EQ(fHandle->Control(kCaptureReadyRequest, &ready), B_OK);
	EXPECT_EQ(ready, 1);

	for (uint8 mark = 0; mark < 20; mark++) {
		Bytes frame = MacFrame(mark);
		frame.resize(frame.size() + mark * 60, mark);
		ASSERT_TRUE(fTap->Write(frame));
		EXPECT_EQ(Read(), frame);
	}
}


TEST_F(MonitorBridgeTapTest, EachFrameCarriesTheTimeTheKernelReceivedIt)
{
	if (!Open(kLinkRadiotap))
		return;
	bigtime_t time = 77;
	EXPECT_EQ(fHandle->Control(kFrameTimeRequest, &time), B_NOT_ALLOWED);
	EXPECT_EQ(time, 77);

	// The kernel turns its receive stamps on a moment after the socket
	// asked for them; a frame that came before is stamped as it is read.
	bigtime_t before;
	bigtime_t after;
	bool stamping = false;
	for (int i = 0; i < 1000 && !stamping; i++) {
		ASSERT_TRUE(
			WriteAt(Join(kPlainHeader, MacFrame(0x30)), &before, &after));
		ASSERT_EQ(Read(), MacFrame(0x30));
		stamping = FrameTime() <= after;
	}
	ASSERT_TRUE(stamping);

	// Written apart and read back together: each frame has the moment it
	// was written, never the moment it was read.
	struct Sent {
		Bytes frame;
		bigtime_t before;
		bigtime_t after;
	};
	std::vector<Sent> sent;
	for (uint8 mark = 0x40; mark < 0x48; mark++) {
		Sent frame = {MacFrame(mark), 0, 0};
		ASSERT_TRUE(WriteAt(Join(kFlagsFCS, Join(frame.frame, kFCS)),
			&frame.before, &frame.after));
		sent.push_back(frame);
	}
	for (const Sent& frame : sent) {
		SCOPED_TRACE(int(frame.frame[15]));
		ASSERT_EQ(Read(), frame.frame);
		time = FrameTime();
		EXPECT_GE(time, frame.before);
		EXPECT_LE(time, frame.after);
	}
}


TEST_F(MonitorBridgeTapTest, PublishesTheTapWhileItExists)
{
	if (!Open(kLinkRadiotap))
		return;
	std::vector<std::string> entries = fBridge.PublishDevices();
	EXPECT_NE(std::find(entries.begin(), entries.end(), fTap->Name()),
		entries.end());
	std::string name = fTap->Name();
	fHandle->Close();
	fHandle.reset();
	fTap.reset();
	entries = fBridge.PublishDevices();
	EXPECT_EQ(std::find(entries.begin(), entries.end(), name), entries.end());
}


TEST_F(MonitorBridgeTapTest, ReadyOnlyWhileTheInterfaceIsUp)
{
	if (!Open(kLinkRadiotap))
		return;
	int32 ready = 7;
	EXPECT_EQ(fHandle->Control(kCaptureReadyRequest, &ready), B_OK);
	EXPECT_EQ(ready, 1);

	ASSERT_TRUE(fTap->SetUp(false));
	EXPECT_EQ(fHandle->Control(kCaptureReadyRequest, &ready), B_OK);
	EXPECT_EQ(ready, 0);

	ASSERT_TRUE(fTap->SetUp(true));
	EXPECT_EQ(fHandle->Control(kCaptureReadyRequest, &ready), B_OK);
	EXPECT_EQ(ready, 1);

	int32 untouched = 77;
	EXPECT_EQ(fHandle->Control(10005, &untouched), B_DEV_INVALID_IOCTL);
	EXPECT_EQ(untouched, 77);
}


TEST_F(MonitorBridgeTapTest, FramesTheInterfaceSendsAreSkipped)
{
	if (!Open(kLinkRadiotap))
		return;

	// Injected through a socket of its own, the frame leaves the interface:
	// the bridge sees it as outgoing.
	int injector = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
	ASSERT_GE(injector, 0);
	struct sockaddr_ll address;
	memset(&address, 0, sizeof(address));
	address.sll_family = AF_PACKET;
	address.sll_protocol = htons(ETH_P_ALL);
	address.sll_ifindex = static_cast<int>(
		if_nametoindex(fTap->Name().c_str()));
	Bytes outgoing = Join(kPlainHeader, MacFrame(0x0e));
	EXPECT_EQ(sendto(injector, outgoing.data(), outgoing.size(), 0,
				  reinterpret_cast<struct sockaddr*>(&address),
				  sizeof(address)),
		ssize_t(outgoing.size()));
	close(injector);

	Bytes incoming = MacFrame(0x1e);
	ASSERT_TRUE(fTap->Write(Join(kPlainHeader, incoming)));
	EXPECT_EQ(Read(), incoming);
}


TEST_F(MonitorBridgeTapTest, CloseReleasesABlockedReadAndLaterReadsFail)
{
	if (!Open(kLinkRadiotap))
		return;

	std::atomic<pid_t> task(0);
	ssize_t result = 0;
	std::thread reader([&] {
		task = ThreadTesting::CurrentTask();
		uint8 buffer[2048];
		result = fHandle->Read(buffer, sizeof(buffer));
	});
	EXPECT_TRUE(WaitTesting::WaitUntil([&] { return task.load() != 0; },
		kBlockedPatience));
	EXPECT_TRUE(ThreadTesting::WaitUntilAsleep(task, kBlockedPatience))
		<< "the read never blocked";

	auto closing = std::chrono::steady_clock::now();
	EXPECT_EQ(fHandle->Close(), B_OK);
	reader.join();
	EXPECT_LT(result, 0);
	EXPECT_LT(std::chrono::steady_clock::now() - closing,
		std::chrono::seconds(5));

	// Even with a frame queued, a closed device reads nothing more.
	ASSERT_TRUE(fTap->Write(Join(kPlainHeader, MacFrame(9))));
	uint8 buffer[64];
	EXPECT_LT(fHandle->Read(buffer, sizeof(buffer)), 0);
	fHandle.reset();
}


TEST_F(MonitorBridgeTapTest, OpenWithoutRawSocketPrivilegeFails)
{
	fTap.reset(new TapInterface(kLinkRadiotap));
	if (!fTap->IsReady())
		GTEST_SKIP() << "no TAP interface: " << fTap->Failure();

	// Drop CAP_NET_RAW in a child, so this process keeps its privileges.
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		if (!DropRawSocketCapability())
			_exit(3);
		// An installed capture helper would open it after all.
		setenv("RAYDRIFT_CAPTURE_HELPER", "/nonexistent/raydrift-helper", 1);
		std::unique_ptr<DeviceHandle> handle;
		_exit(fBridge.Open(fTap->Name().c_str(), &handle) == B_PERMISSION_DENIED
				? 0
				: 1);
	}
	int status = 0;
	ASSERT_EQ(waitpid(child, &status, 0), child);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0);
}


TEST_F(MonitorBridgeTapTest, FramesTheKernelDropsAreCountedSinceTheOpen)
{
	if (!Open(kLinkRadiotap))
		return;
	EXPECT_EQ(Dropped(), 0u);
	EXPECT_EQ(fHandle->Control(kDroppedFramesRequest, nullptr), B_BAD_ADDRESS);

	// A read that hangs because a count is off fails the test instead.
	std::mutex lock;
	std::condition_variable condition;
	bool done = false;
	std::thread watchdog([&] {
		std::unique_lock<std::mutex> guard(lock);
		if (!condition.wait_for(guard, std::chrono::seconds(60),
				[&] { return done; }))
			fHandle->Close();
	});

	uint64 dropped = 0;
	for (int flood = 0; flood < 2; flood++) {
		SCOPED_TRACE(flood == 0 ? "first flood" : "second flood");
		uint64 written = FloodUntilDropped(dropped);
		ASSERT_GT(written, 0u) << "the kernel dropped nothing";
		uint64 total = Dropped();
		// Asking again does not reset the count: the kernel's does, the
		// bridge keeps the sum.
		EXPECT_EQ(Dropped(), total);
		uint64 droppedNow = total - dropped;
		ASSERT_LT(droppedNow, written);

		// Every frame written is either queued or counted as dropped.
		for (uint64 i = 0; i < written - droppedNow; i++)
			ASSERT_EQ(Read(), MacFrame(0x5a)) << "frame " << i;
		Bytes sentinel = MacFrame(0xf5);
		ASSERT_TRUE(fTap->Write(Join(kPlainHeader, sentinel)));
		EXPECT_EQ(Read(), sentinel);
		dropped = total;
	}

	{
		std::lock_guard<std::mutex> guard(lock);
		done = true;
	}
	condition.notify_all();
	watchdog.join();
}
