// Frames per second from an unpaced scripted driver through Device into a
// looper that counts and drops them, with what was lost and peak memory.
//
//	device-bench [seconds]

#include "capture/Capture.h"
#include "capture/CaptureMessages.h"
#include "capture/Device.h"

#include <DeviceTesting.h>
#include <Looper.h>
#include <LooperTesting.h>
#include <Message.h>
#include <OS.h>
#include <WirelessDrivers.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {

class CountingLooper : public BLooper {
public:
	CountingLooper() :
		BLooper("counting looper"),
		fPackets(0),
		fBytes(0)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != CAPTURE_PACKET) {
			BLooper::MessageReceived(message);
			return;
		}
		const void* data;
		ssize_t size;
		if (message->FindData("packet", B_RAW_TYPE, &data, &size) == B_OK) {
			fPackets.fetch_add(1, std::memory_order_relaxed);
			fBytes.fetch_add(size, std::memory_order_relaxed);
		}
	}

	std::atomic<int64> fPackets;
	std::atomic<int64> fBytes;
};


// Peak resident set size in KiB, from /proc.
long
PeakResidentKiB()
{
	FILE* status = fopen("/proc/self/status", "r");
	if (status == nullptr)
		return -1;
	char line[256];
	long peak = -1;
	while (fgets(line, sizeof(line), status) != nullptr) {
		if (strncmp(line, "VmHWM:", 6) == 0)
			peak = strtol(line + 6, nullptr, 10);
	}
	fclose(status);
	return peak;
}


// A scene of the sizes a radio delivers: control frames, beacons, data.
DeviceScript
Scene()
{
	DeviceScript script;
	const size_t sizes[] = {14, 24, 60, 120, 250, 1500, 10, 36};
	for (size_t i = 0; i < sizeof(sizes) / sizeof(sizes[0]); i++) {
		std::vector<uint8> frame(sizes[i], static_cast<uint8>(i));
		frame[0] = 0x80;
		script.Frame(frame);
	}
	return script.ThenRepeat();
}


// The wrapped read alone, device manager and driver, without messages;
// with askTime, each read followed by the reader's frame-time request, which
// the scripted driver fails, so the clock is read as the reader reads it.
double
RoutedReadsPerSecond(double seconds, bool askTime)
{
	int device = open("/dev/net/rt25xx/0", O_RDONLY);
	if (device < 0)
		return 0;
	uint8 buffer[2048];
	int64 reads = 0;
	bigtime_t start = system_time();
	bigtime_t end = start + static_cast<bigtime_t>(seconds * 1000000);
	bigtime_t now = start;
	while (now < end) {
		for (int i = 0; i < 4096; i++) {
			if (read(device, buffer, sizeof(buffer)) <= 0)
				continue;
			reads++;
			bigtime_t time;
			if (askTime && ioctl(device, B_FRAME_TIME_REQUEST, &time) != 0)
				time = real_time_clock_usecs();
		}
		now = system_time();
	}
	close(device);
	return reads / ((now - start) / 1e6);
}

}


int
main(int argc, char** argv)
{
	long peakAtStart = PeakResidentKiB();
	double seconds = argc > 1 ? atof(argv[1]) : 3.0;
	if (seconds <= 0) {
		fprintf(stderr, "usage: %s [seconds]\n", argv[0]);
		return 1;
	}

	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	radio->AddDevice("0", Scene());
	if (MountDeviceTree(DeviceTree().AddDriver(radio)) != B_OK) {
		fprintf(stderr, "cannot mount the scripted tree\n");
		return 1;
	}

	printf("routed reads alone:           %.0f frames/s\n",
		RoutedReadsPerSecond(1.0, false));
	printf("with the frame-time request:  %.0f frames/s\n",
		RoutedReadsPerSecond(1.0, true));

	CountingLooper* looper = new CountingLooper;
	looper->Run();
	Capture* capture = new Capture(looper);

	// A short warm-up run, so the figures below start with warm caches and
	// a queue that has already grown.
	Device* warmUp = new Device(capture);
	if (!warmUp->Open()) {
		fprintf(stderr, "the scripted device refused to open\n");
		return 1;
	}
	snooze(200000);
	delete warmUp;
	LooperTesting::WaitForLooper(looper, 60000000);

	long peakBefore = PeakResidentKiB();
	int64 packetsBefore = looper->fPackets;
	int64 bytesBefore = looper->fBytes;
	int64 deliveredBefore = radio->CountFramesDelivered();
	int64 droppedBefore = looper->CountDroppedMessages();

	Device* device = new Device(capture);
	bigtime_t start = system_time();
	device->Open();
	snooze(static_cast<bigtime_t>(seconds * 1000000));
	delete device;
	LooperTesting::WaitForLooper(looper, 60000000);
	bigtime_t elapsed = system_time() - start;

	int64 delivered = radio->CountFramesDelivered() - deliveredBefore;
	int64 packets = looper->fPackets - packetsBefore;
	int64 bytes = looper->fBytes - bytesBefore;
	int64 dropped = looper->CountDroppedMessages() - droppedBefore;
	long peakAfter = PeakResidentKiB();

	printf("frames read from the driver:  %lld\n", (long long)delivered);
	printf("packet messages handled:      %lld\n", (long long)packets);
	printf("messages dropped by the queue: %lld\n", (long long)dropped);
	printf("frames lost, all counted:     %lld\n",
		(long long)(delivered - packets));
	printf("frames lost uncounted:        %lld\n",
		(long long)(delivered - packets - dropped));
	printf("elapsed:                      %.3f s\n", elapsed / 1e6);
	printf("throughput:                   %.0f frames/s, %.1f MB/s\n",
		packets / (elapsed / 1e6), bytes / (elapsed / 1e6) / 1e6);
	printf("peak RSS:                     %ld KiB at start, %ld KiB before "
		   "the run, %ld KiB at the end\n",
		peakAtStart, peakBefore, peakAfter);

	delete capture;
	if (looper->Lock())
		looper->Quit();
	UnmountDeviceTree();
	return 0;
}
