// Frames per second through the monitor-mode bridge: one thread writes
// radiotap frames into a TAP interface as fast as it can, the bridge reads
// them back, directly and through a Device posting to a counting looper.
// Counts what was written against what arrived and watches the memory.
//
//	drivers-bench [frames [rate ...]]	(needs CAP_NET_ADMIN and CAP_NET_RAW)
//
// Without a rate the writer goes flat out, so the kernel drops what the
// reader cannot take in time; with rates (frames per second) it is paced,
// which shows the rates carried without loss.

#include "capture/Capture.h"
#include "capture/CaptureMessages.h"
#include "capture/Device.h"
#include "tests/platform/drivers/TapInterface.h"

#include <Looper.h>
#include <Message.h>
#include <MonitorBridge.h>
#include <String.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// A steady clock never steps back when the system time is set, so neither the measured spans nor
// the writer's deadlines can jump.
typedef std::chrono::steady_clock Clock;

const int kLinkRadiotap = 803;

// Scans the process status for the line beginning with the given field and returns its number, or
// -1 if the file cannot be opened or has no such line. The field must include its colon, as in
// "VmRSS:": the number is parsed from one character past it, and atol skips the blanks and stops
// at the unit.
long
MemoryKiB(const char* field)
{
	FILE* status = fopen("/proc/self/status", "r");
	if (status == nullptr)
		return -1;
	char line[256];
	long value = -1;
	size_t length = strlen(field);
	while (fgets(line, sizeof(line), status) != nullptr) {
		if (strncmp(line, field, length) == 0) {
			value = atol(line + length + 1);
			break;
		}
	}
	fclose(status);
	return value;
}


// Radiotap with flags (FCS present), a QoS data frame, its FCS. The MAC
// frames range over small and large sizes, like real traffic.
std::vector<std::vector<uint8>>
MakeFrames()
{
	std::vector<std::vector<uint8>> frames;
	// Payload sizes, added to the 26-byte MAC header: 10 gives a 36-byte MAC frame and 1500 one of
	// 1526, the range main() prints. With ten bytes of radiotap in front and four of FCS behind,
	// the writes are 50 to 1540 bytes long.
	const size_t sizes[] = {10, 26, 60, 100, 150, 300, 600, 1000, 1500};
	for (size_t size : sizes) {
		std::vector<uint8> frame = {0, 0, 10, 0, 0x02, 0, 0, 0, 0x10, 0};
		const uint8 header[] = {0x88, 0x01, 0x2c, 0x00, 0x02, 0x11, 0x22, 0x33,
			0x44, 0x55, 0x02, 0x66, 0x77, 0x88, 0x99, 0xaa, 0x02, 0xbb, 0xcc,
			0xdd, 0xee, 0xff, 0x10, 0x00, 0x00, 0x00};
		frame.insert(frame.end(), header, header + sizeof(header));
		frame.resize(frame.size() + size, 0x5a);
		frame.insert(frame.end(), {0xde, 0xad, 0xbe, 0xef});
		frames.push_back(frame);
	}
	return frames;
}


// Holds the tap by reference, so the tap must outlive it. fWritten and fFailed are final only once
// the thread in Run() has been joined.
struct Writer {
	Writer(TapInterface& tap, long total, long rate) :
		fTap(tap),
		fTotal(total),
		fRate(rate),
		fWritten(0),
		fFailed(0)
	{
	}

	void Run()
	{
		std::vector<std::vector<uint8>> frames = MakeFrames();
		Clock::time_point start = Clock::now();
		for (long i = 0; i < fTotal; i++) {
			// Deadlines are counted from the start, not from the last wake, so a late wake is made
			// up by the next batch instead of adding up. At 10000 frames/s, frame 640 waits until
			// 64 ms after the start; the 63 frames after it go out without a pause.
			if (fRate > 0 && i % 64 == 0) {
				std::this_thread::sleep_until(start
					+ std::chrono::duration_cast<Clock::duration>(
						std::chrono::duration<double>(double(i) / fRate)));
			}
			if (fTap.Write(frames[i % frames.size()]))
				fWritten.fetch_add(1, std::memory_order_relaxed);
			else
				fFailed++;
		}
	}

	TapInterface& fTap;
	long fTotal;
	long fRate;
	std::atomic<long> fWritten;
	long fFailed;
};


// Waits until the count reaches the target or stops growing for a while;
// returns when the last frame arrived, as closely as polling tells.
Clock::time_point
AwaitArrivals(const std::atomic<long>& arrived, long target)
{
	long last = -1;
	Clock::time_point lastChange = Clock::now();
	while (true) {
		long now = arrived.load();
		if (now != last) {
			last = now;
			lastChange = Clock::now();
		}
		// When frames were lost the target is never reached and the 500 ms of silence ends the
		// wait. Returning lastChange rather than the current time keeps that silence out of the
		// elapsed time.
		if (now >= target
			|| Clock::now() - lastChange > std::chrono::milliseconds(500))
			return lastChange;
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
}


void
Report(const char* path, long rate, long written, long failed, long arrived,
	Clock::duration elapsed, long rssBefore, long rssAfter, long extraDropped)
{
	double seconds = std::chrono::duration<double>(elapsed).count();
	char pace[64];
	if (rate > 0)
		snprintf(pace, sizeof(pace), "paced at %ld/s", rate);
	else
		snprintf(pace, sizeof(pace), "flat out");
	printf("%-30s %-18s written %ld (write errors %ld), arrived %ld, lost %ld",
		path, pace, written, failed, arrived, written - arrived);
	// A negative count means the path has no looper, and the remark is left out.
	if (extraDropped >= 0)
		printf(" (looper refused %ld)", extraDropped);
	printf("\n%-49s %.0f frames/s over %.3f s; RSS %ld KiB before, %ld KiB "
		   "after\n",
		"", arrived / seconds, seconds, rssBefore, rssAfter);
}


bool
BenchBridge(long total, long rate)
{
	TapInterface tap(kLinkRadiotap);
	if (!tap.IsReady()) {
		fprintf(stderr, "no TAP interface: %s\n", tap.Failure().c_str());
		return false;
	}
	MonitorBridge bridge;
	std::unique_ptr<DeviceHandle> handle;
	if (bridge.Open(tap.Name().c_str(), &handle) != B_OK) {
		fprintf(stderr, "cannot open the bridge on %s\n", tap.Name().c_str());
		return false;
	}

	std::atomic<long> arrived(0);
	std::atomic<long> wrong(0);
	std::thread reader([&] {
		// Larger than the longest frame written, so none is cut short.
		uint8 buffer[2048];
		while (true) {
			ssize_t count = handle->Read(buffer, sizeof(buffer));
			if (count < 0)
				break;
			// 0x88 is the first byte of the MAC header, while the written frame starts with the
			// radiotap's 0; the check thus also shows that the radiotap header was taken off.
			if (buffer[0] != 0x88)
				wrong++;
			arrived.fetch_add(1, std::memory_order_relaxed);
		}
	});

	long rssBefore = MemoryKiB("VmRSS:");
	Writer writer(tap, total, rate);
	Clock::time_point start = Clock::now();
	std::thread writing([&] { writer.Run(); });
	// Joined before the wait, so that fWritten is the final target and the plain fFailed can be
	// read from this thread.
	writing.join();
	Clock::duration elapsed = AwaitArrivals(arrived, writer.fWritten.load())
		- start;
	long rssAfter = MemoryKiB("VmRSS:");

	// The reader leaves its loop only on a negative Read(), so the handle is closed before the
	// join, and destroyed only after it because the reader still uses it.
	handle->Close();
	reader.join();
	handle.reset();
	Report("wm3b2200bg driver", rate, writer.fWritten.load(), writer.fFailed,
		arrived.load(), elapsed, rssBefore, rssAfter, -1);
	if (wrong.load() != 0)
		printf("%ld frames arrived with wrong bytes\n", wrong.load());
	return true;
}


class CountingLooper : public BLooper {
public:
	CountingLooper() :
		BLooper("counting looper"),
		fCount(0)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == CAPTURE_PACKET)
			fCount.fetch_add(1, std::memory_order_relaxed);
		else
			BLooper::MessageReceived(message);
	}

	// Raised in the looper's thread and polled from the benchmark's, hence atomic.
	std::atomic<long> fCount;
};


bool
BenchDevice(long total, long rate)
{
	TapInterface tap(kLinkRadiotap);
	if (!tap.IsReady()) {
		fprintf(stderr, "no TAP interface: %s\n", tap.Failure().c_str());
		return false;
	}
	CountingLooper* looper = new CountingLooper;
	looper->Run();

	// The inner scope ends the device and then the capture, which was given the looper's pointer,
	// before the looper itself quits.
	bool done = false;
	{
		Capture capture(looper);
		std::string name = "wm3b2200bg/" + tap.Name();
		// Stays -1 when no listed device bears the tap's name; Open() is then not tried and the
		// run counts as failed.
		capture.fDeviceIndex = -1;
		for (int32 i = 0; capture.GetDevice(i) != nullptr; i++) {
			if (name == capture.GetDevice(i)->String())
				capture.fDeviceIndex = i;
		}
		Device* device = new Device(&capture);
		if (capture.fDeviceIndex >= 0 && device->Open()) {
			long rssBefore = MemoryKiB("VmRSS:");
			Writer writer(tap, total, rate);
			Clock::time_point start = Clock::now();
			std::thread writing([&] { writer.Run(); });
			writing.join();
			Clock::duration elapsed
				= AwaitArrivals(looper->fCount, writer.fWritten.load()) - start;
			long rssAfter = MemoryKiB("VmRSS:");
			Report("Device into a counting looper", rate,
				writer.fWritten.load(), writer.fFailed, looper->fCount.load(),
				elapsed, rssBefore, rssAfter, looper->CountDroppedMessages());
			done = true;
		} else
			fprintf(stderr, "no device %s to open\n", name.c_str());
		delete device;
	}

	looper->Lock();
	// Quit() needs the lock and deletes the looper, so its counts are read before this point.
	looper->Quit();
	return done;
}

}


int
main(int argc, char** argv)
{
	long total = argc > 1 ? atol(argv[1]) : 2000000;
	// The flat-out run, rate 0, comes first even when rates are given; those add further runs.
	std::vector<long> rates = {0};
	for (int i = 2; i < argc; i++)
		rates.push_back(atol(argv[i]));
	// atol yields 0 for text that is not a number, so that ends here too.
	if (total <= 0) {
		fprintf(stderr, "usage: %s [frames [rate ...]]\n", argv[0]);
		return 2;
	}
	printf("%ld radiotap frames with FCS per run, MAC sizes 36 to 1526 "
		   "bytes\n",
		total);
	bool done = true;
	for (long rate : rates) {
		// The call stands left of && so that a failed run does not keep the later ones from being
		// made.
		done = BenchBridge(total, rate) && done;
		done = BenchDevice(total, rate) && done;
	}
	// The high-water mark belongs to the whole process, so it covers all the runs together.
	printf("peak RSS %ld KiB\n", MemoryKiB("VmHWM:"));
	return done ? 0 : 1;
}
