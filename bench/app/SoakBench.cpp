// A long live capture in the whole program on the headless display, from
// the program's own drivers: the simulated radio in real time, or a TAP
// interface standing in for a monitor-mode one, fed with the simulated
// radio's frames under radiotap at a steady rate. Every interval it prints
// the rows listed, the heap and resident memory per listed frame, the
// window's slowest answers and the frames its queue refused; at the end
// what was written to the TAP against what was listed and refused.
//
//	soak-bench rt25xx/0 SECONDS [INTERVAL]
//	soak-bench tap SECONDS [INTERVAL [RATE]]	(needs CAP_NET_ADMIN, CAP_NET_RAW)

#include "bench/app/BenchProgram.h"
#include "tests/platform/drivers/TapInterface.h"

#include <InterfaceTesting.h>
#include <RadioScene.h>
#include <Window.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

const int kLinkRadiotap = 803;


// The scene's frames behind the smallest radiotap header.
std::vector<std::vector<uint8>>
RadiotapFrames(size_t count)
{
	std::vector<std::vector<uint8>> frames;
	RadioScene scene(7);
	for (size_t i = 0; i < count; i++) {
		std::vector<uint8> frame = {0, 0, 8, 0, 0, 0, 0, 0};
		const std::vector<uint8>& data = scene.Peek().fData;
		frame.insert(frame.end(), data.begin(), data.end());
		frames.push_back(std::move(frame));
		scene.Pop();
	}
	return frames;
}


// Writes the frames round and round at the rate until told to stop.
class TapFeeder {
public:
	TapFeeder(TapInterface& tap, double rate) :
		fTap(tap),
		fRate(rate),
		fFrames(RadiotapFrames(65536))
	{
	}

	void Start()
	{
		fThread = std::thread([this] { Run(); });
	}

	void Stop()
	{
		fStop = true;
		fThread.join();
	}

	long long Written() const
	{
		return fWritten.load();
	}

private:
	void Run()
	{
		using Clock = std::chrono::steady_clock;
		Clock::time_point start = Clock::now();
		long long sent = 0;
		while (!fStop) {
			double elapsed
				= std::chrono::duration<double>(Clock::now() - start).count();
			long long due = static_cast<long long>(elapsed * fRate);
			if (sent >= due) {
				std::this_thread::sleep_for(std::chrono::microseconds(100));
				continue;
			}
			for (; sent < due && !fStop; sent++) {
				if (fTap.Write(fFrames[sent % fFrames.size()]))
					fWritten++;
			}
		}
	}

	TapInterface& fTap;
	double fRate;
	std::vector<std::vector<uint8>> fFrames;
	std::thread fThread;
	std::atomic<bool> fStop{false};
	std::atomic<long long> fWritten{0};
};


// Memory per listed frame counts from the first interval on, past what
// the capture's start costs once.
void
PrintInterval(double elapsed, int32 rows, int32 rowsBefore, double seconds,
	int32 rowsSinceFirst, long long heapGrowth, long residentGrowthKiB,
	std::vector<double> answers, int64 refused)
{
	std::sort(answers.begin(), answers.end());
	double worst = answers.empty() ? 0 : answers.back();
	double p99 = answers.empty()
		? 0
		: answers[std::min(answers.size() - 1, answers.size() * 99 / 100)];
	printf("  %6.0f s: %9d rows (%6.0f/s), heap %6.1f B/row, resident %6.1f"
		   " B/row, answers p99 %5.2f ms max %6.2f ms, refused %lld\n",
		elapsed, rows, (rows - rowsBefore) / seconds,
		rowsSinceFirst > 0 ? double(heapGrowth) / rowsSinceFirst : 0.0,
		rowsSinceFirst > 0 ? residentGrowthKiB * 1024.0 / rowsSinceFirst : 0.0,
		p99 * 1e3, worst * 1e3, static_cast<long long>(refused));
	fflush(stdout);
}

}


int
main(int argc, char** argv)
{
	if (argc < 3) {
		fprintf(stderr,
			"usage: soak-bench rt25xx/0|tap SECONDS [INTERVAL [RATE]]\n");
		return 2;
	}
	std::string device = argv[1];
	double duration = atof(argv[2]);
	double interval = argc > 3 ? atof(argv[3]) : 10;
	double rate = argc > 4 ? atof(argv[4]) : 100000;

	std::unique_ptr<TapInterface> tap;
	std::unique_ptr<TapFeeder> feeder;
	if (device == "tap") {
		tap = std::make_unique<TapInterface>(kLinkRadiotap);
		if (!tap->IsReady()) {
			fprintf(stderr, "soak-bench: no TAP interface: %s\n",
				tap->Failure().c_str());
			return 1;
		}
		device = "wm3b2200bg/" + tap->Name();
		feeder = std::make_unique<TapFeeder>(*tap, rate);
		printf("== %s fed at %.0f frames/s for %.0f s\n", device.c_str(), rate,
			duration);
	} else
		printf("== %s for %.0f s\n", device.c_str(), duration);

	InterfaceTesting::UseHeadlessDisplay();
	BenchProgram program;
	if (!program.StartWithOwnDrivers()) {
		fprintf(stderr, "soak-bench: the program did not start\n");
		return 1;
	}
	long long heapStart = 0;
	long residentStart = 0;
	if (!program.StartCapture(false, true, device.c_str())) {
		fprintf(stderr, "soak-bench: the capture on %s did not start\n",
			device.c_str());
		program.Quit();
		return 1;
	}
	if (feeder)
		feeder->Start();

	double start = Now();
	int32 rowsBefore = 0;
	int32 firstRows = 0;
	for (double next = interval; next <= duration + 1e-9; next += interval) {
		double intervalStart = Now();
		std::vector<double> answers = program.Probe(
			[&] { return Now() - start >= next; });
		int32 rows = program.CountRows();
		long long heap = HeapInUse();
		long resident = ResidentKiB("VmRSS:");
		if (firstRows == 0) {
			firstRows = rows;
			heapStart = heap;
			residentStart = resident;
		}
		PrintInterval(Now() - start, rows, rowsBefore, Now() - intervalStart,
			rows - firstRows, heap - heapStart, resident - residentStart,
			answers, program.fWindow->CountDroppedMessages());
		rowsBefore = rows;
	}

	if (feeder)
		feeder->Stop();
	// What the bridge still holds reaches the window before Stop: wait
	// until the rows and the refused stop growing.
	for (int64 seen = -1; feeder;) {
		std::this_thread::sleep_for(std::chrono::milliseconds(250));
		program.Wait();
		int64 now = program.CountRows()
			+ program.fWindow->CountDroppedMessages();
		if (now == seen)
			break;
		seen = now;
	}
	int64 refused = program.fWindow->CountDroppedMessages();
	program.Stop();
	int32 rows = program.CountRows();
	printf("  listed %d, refused by the queue %lld", rows,
		static_cast<long long>(refused));
	if (feeder) {
		long long written = feeder->Written();
		printf(", written to the TAP %lld, so lost below the window %lld",
			written, written - rows - refused);
	}
	printf("; peak resident %ld KiB\n", ResidentKiB("VmHWM:"));
	program.Quit();
	return 0;
}
