#include "capture/Capture.h"
#include "capture/Packet.h"

#include <DeviceTesting.h>

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Keeps the byte reads below from being left out.
volatile uint32 sSink;

}

// Each input is a capture file, loaded from an anonymous file through its
// /proc path so nothing lands on disk and nothing is left behind.

extern "C" int
LLVMFuzzerInitialize(int*, char***)
{
	// No devices: discovery in every Capture stays cheap and the same.
	if (MountDeviceTree(DeviceTree().SetMissing()) != B_OK)
		abort();
	return 0;
}


extern "C" int
LLVMFuzzerTestOneInput(const uint8* data, size_t size)
{
	int descriptor = memfd_create("load-packets", MFD_CLOEXEC);
	if (descriptor < 0)
		abort();
	size_t written = 0;
	while (written < size) {
		ssize_t count = write(descriptor, data + written, size - written);
		if (count <= 0)
			abort();
		written += count;
	}

	char path[64];
	snprintf(path, sizeof(path), "/proc/self/fd/%d", descriptor);

	Capture capture(nullptr);
	bool loaded = capture.LoadPackets(path);

	// Every packet is read whole, so a wrong length shows as a read past
	// its block; together the records can never claim more than the file.
	size_t total = 24;
	uint32 sum = 0;
	for (int32 i = 0; BPacket* packet = capture.GetPacketAt(i); i++) {
		for (uint32 j = 0; j < packet->fLength; j++)
			sum += packet->fData[j];
		total += 16 + packet->fLength;
	}
	if (total > size && capture.GetPacketAt(0) != nullptr)
		abort();
	if (loaded && size < 24)
		abort();

	sSink = sum;
	close(descriptor);
	return 0;
}
