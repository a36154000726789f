// Frames through a looper the way the live capture sends them: one poster
// thread builds a message per frame, adds the bytes and posts it; the
// looper dispatches and deletes it. Prints the messages handled per second,
// over five runs of the given number of frames (default 2,000,000).
#include <Looper.h>
#include <LooperTesting.h>
#include <Message.h>
#include <OS.h>
#include <TypeConstants.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

const uint32 kFrame = 'pack';


class CountingLooper : public BLooper {
public:
	CountingLooper() :
		BLooper("bench")
	{
	}

	void MessageReceived(BMessage* message) override
	{
		const void* data;
		ssize_t size;
		if (message->what == kFrame
			&& message->FindData("packet", B_RAW_TYPE, &data, &size) == B_OK)
			fBytes += size;
		fHandled++;
	}

	int64 fHandled = 0;
	int64 fBytes = 0;
};


struct Result {
	double fPerSecond;
	int64 fHandled;
	int64 fDropped;
};


// sizes[i % count] bytes per frame. Unpaced, the poster never waits, as a
// device reader does not: what the queue cannot take is dropped and counted.
Result
RunOnce(int64 frames, const std::vector<ssize_t>& sizes, bool paced)
{
	CountingLooper* looper = new CountingLooper;
	looper->Run();
	uint8 buffer[2048];
	for (size_t i = 0; i < sizeof(buffer); i++)
		buffer[i] = uint8(i);

	// A device delivers at the radio's pace; the poster here is paced only
	// by the queue, so the figure is what the pipeline sustains, not how
	// fast a poster can fill a queue and have the rest refused.
	const int32 kHighWater = B_LOOPER_PORT_DEFAULT_CAPACITY / 2;
	bigtime_t start = system_time();
	for (int64 i = 0; i < frames; i++) {
		if (paced && (i & 1023) == 0) {
			while (looper->CountQueuedMessages() > kHighWater)
				snooze(50);
		}
		BMessage* message = new BMessage(kFrame);
		message->AddData("packet", B_RAW_TYPE, buffer, sizes[i % sizes.size()]);
		looper->PostMessage(message);
	}
	LooperTesting::WaitForLooper(looper, B_INFINITE_TIMEOUT);
	bigtime_t elapsed = system_time() - start;

	looper->Lock();
	Result result = {looper->fHandled * 1e6 / elapsed, looper->fHandled,
		looper->CountDroppedMessages()};
	looper->Quit();
	return result;
}


void
Report(const char* label, int64 frames, const std::vector<ssize_t>& sizes,
	bool paced = true)
{
	std::vector<Result> runs;
	for (int i = 0; i < 5; i++)
		runs.push_back(RunOnce(frames, sizes, paced));
	std::sort(runs.begin(), runs.end(), [](const Result& a, const Result& b) {
		return a.fPerSecond < b.fPerSecond;
	});
	const Result& median = runs[runs.size() / 2];
	int64 dropped = 0;
	for (const Result& run : runs) {
		dropped += run.fDropped;
		if (run.fHandled + run.fDropped != frames) {
			printf("%s: %lld of %lld frames handled, %lld dropped: lost some\n",
				label, (long long)run.fHandled, (long long)frames,
				(long long)run.fDropped);
		}
	}
	printf("%-26s median %10.0f msg/s  best %10.0f msg/s  "
		   "(%lld frames/run, %lld dropped in 5 runs)\n",
		label, median.fPerSecond, runs.back().fPerSecond, (long long)frames,
		(long long)dropped);
}

}


int
main(int argc, char** argv)
{
	int64 frames = argc > 1 ? atoll(argv[1]) : 2000000;
	Report("100-byte frames", frames, {100});
	Report("1-byte frames", frames, {1});
	Report("2048-byte frames", frames, {2048});

	std::vector<ssize_t> mixed;
	srand(1);
	for (int i = 0; i < 4096; i++)
		mixed.push_back(1 + rand() % 2048);
	Report("1..2048-byte frames", frames, mixed);
	Report("100-byte frames, unpaced", frames, {100}, false);
	return 0;
}
