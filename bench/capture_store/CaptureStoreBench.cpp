// Loads and saves a million-frame capture with Capture and, interleaved in
// the same run, with bare loops making the same system calls, and prints
// the figures side by side, plus the memory a loaded packet costs beyond
// its own bytes.
//
//	capture-store-bench [frames] [repetitions] [directory]

#include "capture/Capture.h"
#include "capture/Packet.h"
#include "capture/file/PcapFormat.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// The bare loops call libc itself, past the platform's routing of device
// paths, so the figure includes everything Capture adds.
extern "C" {
// With the linker's --wrap option, a __real_ name reaches the original function instead of its
// wrapper.
int __real_open(const char* path, int flags, ...);
ssize_t __real_read(int descriptor, void* buffer, size_t size);
int __real_close(int descriptor);
}

namespace {

// The largest record body BareLoad accepts, in bytes; a longer one makes the load fail.
const size_t kRecordBuffer = 262144;


double
Now()
{
	using namespace std::chrono;
	return duration<double>(steady_clock::now().time_since_epoch()).count();
}


// A short write counts as a failure and is not continued, so one call here is one system call.
bool
WriteAll(int descriptor, const void* data, size_t size)
{
	return write(descriptor, data, size) == static_cast<ssize_t>(size);
}


// A realistic 802.11 mix: mostly beacons, many ACK/CTS, data frames small
// and full-sized, some probes.
void
MakeFrame(std::mt19937& random, std::vector<uint8>* frame)
{
	// One draw out of 100 picks the kind, and its low bits pick the variant: 45 is odd with bit 1
	// clear, so it gives a 10-byte ACK (0xd4), while 46 gives a 14-byte CTS (0xc4).
	uint32 kind = random() % 100;
	size_t length;
	uint8 control;
	if (kind < 45) {
		control = 0x80;
		length = 100 + random() % 201;
	} else if (kind < 70) {
		control = (kind & 1) ? 0xd4 : 0xc4;
		length = (kind & 2) ? 14 : 10;
	} else if (kind < 95) {
		control = (kind & 1) ? 0x88 : 0x08;
		// Six in ten data frames have 60 to 200 bytes, the others 1000 to 1500.
		length = (random() % 10 < 6) ? 60 + random() % 141
									 : 1000 + random() % 501;
	} else {
		control = (kind & 1) ? 0x40 : 0x50;
		length = 60 + random() % 241;
	}
	frame->resize(length);
	(*frame)[0] = control;
	for (size_t i = 1; i < length; i++)
		(*frame)[i] = static_cast<uint8>(random());
}


// Writes the input file and sets bytes to its full size, headers included, which the MB/s figures
// are later based on.
bool
Generate(const char* path, size_t frames, uint64* bytes)
{
	int descriptor = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
	if (descriptor < 0)
		return false;
	uint8 header[PcapFormat::kFileHeaderSize];
	PcapFormat::WriteFileHeader(header);
	bool ok = WriteAll(descriptor, header, sizeof(header));

	// The fixed seed makes the same frame count give the same file on every run.
	std::mt19937 random(105);
	std::vector<uint8> frame;
	int64 stamp = 1700000000LL * 1000000;
	*bytes = sizeof(header);
	for (size_t i = 0; ok && i < frames; i++) {
		MakeFrame(random, &frame);
		// Stamps are in microseconds and grow by 1 to 400 per frame, so they strictly increase;
		// the record header takes them split into seconds and remainder.
		stamp += 1 + random() % 400;
		uint8 record[PcapFormat::kRecordHeaderSize];
		PcapFormat::WriteRecordHeader(record, stamp / 1000000, stamp % 1000000,
			frame.size(), frame.size());
		ok = WriteAll(descriptor, record, sizeof(record))
			&& WriteAll(descriptor, frame.data(), frame.size());
		*bytes += sizeof(record) + frame.size();
	}
	// close comes first in the condition so that the descriptor is released even after a failed
	// write.
	return close(descriptor) == 0 && ok;
}


// One loaded record. The data is a malloc block that stays allocated until FreeBare; the timestamp
// is in microseconds, which BareSave splits again.
struct BareFrame {
	int64 timestamp;
	uint32 length;
	uint8* data;
};


// Two reads and one heap copy per record, nothing else.
bool
BareLoad(const char* path, std::vector<BareFrame>* frames)
{
	int descriptor = __real_open(path, O_RDONLY);
	if (descriptor < 0)
		return false;
	uint8 header[PcapFormat::kFileHeaderSize];
	bool ok = __real_read(descriptor, header, sizeof(header)) == sizeof(header);
	// Static because 256 KiB is a lot for the stack; the function must therefore not run on two
	// threads at once.
	static uint8 buffer[kRecordBuffer];
	while (ok) {
		uint8 record[PcapFormat::kRecordHeaderSize];
		// A record header that cannot be read in full ends the loop with ok still true, which is
		// how the end of the file is met. The caller has to compare the frame count to notice an
		// early end.
		if (__real_read(descriptor, record, sizeof(record)) != sizeof(record))
			break;
		PcapFormat::RecordHeader fields;
		PcapFormat::ReadRecordHeader(record, false, &fields);
		uint32 length = fields.fCapturedLength;
		// The length comes from the file, so it is checked against the buffer before the read. A
		// body shorter than its header promises fails the load.
		if (length > sizeof(buffer)
			|| __real_read(descriptor, buffer, length)
				!= static_cast<ssize_t>(length)) {
			ok = false;
			break;
		}
		uint8* copy = static_cast<uint8*>(malloc(length));
		memcpy(copy, buffer, length);
		frames->push_back({PcapFormat::Timestamp(fields, false), length, copy});
	}
	__real_close(descriptor);
	return ok;
}


// Two writes per record, nothing else.
bool
BareSave(const char* path, const std::vector<BareFrame>& frames)
{
	int descriptor = __real_open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
	if (descriptor < 0)
		return false;
	uint8 header[PcapFormat::kFileHeaderSize];
	PcapFormat::WriteFileHeader(header);
	bool ok = WriteAll(descriptor, header, sizeof(header));
	for (size_t i = 0; ok && i < frames.size(); i++) {
		uint8 record[PcapFormat::kRecordHeaderSize];
		PcapFormat::WriteRecordHeader(record, frames[i].timestamp / 1000000,
			frames[i].timestamp % 1000000, frames[i].length, frames[i].length);
		ok = WriteAll(descriptor, record, sizeof(record))
			&& WriteAll(descriptor, frames[i].data, frames[i].length);
	}
	return __real_close(descriptor) == 0 && ok;
}


void
FreeBare(std::vector<BareFrame>* frames)
{
	for (BareFrame& frame : *frames)
		free(frame.data);
	// Swapping with an empty vector releases the array too; clear() would keep its capacity.
	std::vector<BareFrame>().swap(*frames);
}


// Compares in blocks of 64 KiB. Files of different length differ in the count of some block, and
// two empty reads together mean that both ended alike. A file that cannot be opened counts as
// different.
bool
SameFiles(const char* a, const char* b)
{
	FILE* first = fopen(a, "rb");
	FILE* second = fopen(b, "rb");
	bool same = first != nullptr && second != nullptr;
	static char blockA[1 << 16], blockB[1 << 16];
	while (same) {
		size_t countA = fread(blockA, 1, sizeof(blockA), first);
		size_t countB = fread(blockB, 1, sizeof(blockB), second);
		same = countA == countB && memcmp(blockA, blockB, countA) == 0;
		if (countA == 0)
			break;
	}
	if (first != nullptr)
		fclose(first);
	if (second != nullptr)
		fclose(second);
	return same;
}


size_t
HeapInUse()
{
	struct mallinfo2 info = mallinfo2();
	// Separately mapped blocks, such as very large arrays, appear only in hblkhd, so both figures
	// are needed.
	return info.uordblks + info.hblkhd;
}


// The timings of one operation, one entry per round. Best and Median need at least one entry,
// which main ensures by refusing fewer than one repetition.
struct Series {
	const char* name;
	std::vector<double> seconds;

	double Best() const
	{
		return *std::min_element(seconds.begin(), seconds.end());
	}
	double Median() const
	{
		std::vector<double> sorted = seconds;
		std::sort(sorted.begin(), sorted.end());
		// With an even count this is the upper of the two middle values: of 4 timings, the third
		// fastest.
		return sorted[sorted.size() / 2];
	}
};


void
Print(const Series& series, size_t frames, uint64 bytes)
{
	printf("  %-14s best %7.3f s  %10.0f frames/s  %7.1f MB/s   median %7.3f s"
		   "  %10.0f frames/s  %7.1f MB/s\n",
		series.name, series.Best(), frames / series.Best(),
		bytes / series.Best() / 1e6, series.Median(), frames / series.Median(),
		bytes / series.Median() / 1e6);
}


// Divides times, so above 1 Capture is the slower one: 1.2 s against 1.0 s prints 1.200.
void
PrintRatio(const char* what, const Series& capture, const Series& bare)
{
	printf("  %-14s Capture/bare  best %.3f   median %.3f\n", what,
		capture.Best() / bare.Best(), capture.Median() / bare.Median());
}

}


int
main(int argc, char** argv)
{
	size_t frames = argc > 1 ? strtoul(argv[1], nullptr, 10) : 1000000;
	int repetitions = argc > 2 ? atoi(argv[2]) : 5;
	std::string directory = argc > 3 ? argv[3] : RAYDRIFT_BENCH_DIR;
	// strtoul gives 0 for text that is no number, so that ends here as well. Further down, frames
	// - 1 and the divisions by frames rely on a nonzero count.
	if (frames == 0 || repetitions < 1) {
		fprintf(stderr, "usage: %s [frames] [repetitions] [directory]\n",
			argv[0]);
		return 2;
	}

	std::string input = directory + "/capture-store-bench.pcap";
	std::string capturePath = directory + "/capture-store-bench-capture.pcap";
	std::string barePath = directory + "/capture-store-bench-bare.pcap";

	uint64 bytes = 0;
	if (!Generate(input.c_str(), frames, &bytes)) {
		fprintf(stderr, "cannot write %s\n", input.c_str());
		return 1;
	}
	printf("capture store: %zu frames, %.1f MB, %d repetitions, in %s\n",
		frames, bytes / 1e6, repetitions, directory.c_str());

	Series captureLoad = {"Capture load", {}};
	Series bareLoad = {"bare load", {}};
	Series captureSave = {"Capture save", {}};
	Series bareSave = {"bare save", {}};
	double perPacket = 0;
	uint64 payload = 0;

	// Each round times all four operations in turn, so a slow phase of the machine tends to touch
	// both sides rather than one.
	for (int round = 0; round < repetitions; round++) {
		Capture* capture = new Capture(nullptr);
		// Taken after the empty Capture exists and before the bare frames are allocated, so the
		// difference covers only what loading adds.
		size_t heapBefore = HeapInUse();
		double start = Now();
		bool loaded = capture->LoadPackets(input.c_str());
		captureLoad.seconds.push_back(Now() - start);
		size_t heapAfter = HeapInUse();
		// The last index must hold a packet and the one after it none, which pins the count to
		// exactly the frames generated.
		if (!loaded || capture->GetPacketAt(frames - 1) == nullptr
			|| capture->GetPacketAt(frames) != nullptr) {
			fprintf(stderr, "Capture did not load every frame\n");
			return 1;
		}
		payload = 0;
		for (int32 i = 0; BPacket* packet = capture->GetPacketAt(i); i++)
			payload += packet->fLength;
		// The cast makes the subtraction run in floating point, where it cannot wrap below zero.
		// If the heap grows by 250 MB for 200 MB of payload in a million frames, the result is 50
		// bytes. Each round overwrites it, so the last one is printed.
		perPacket = (static_cast<double>(heapAfter) - heapBefore - payload)
			/ frames;

		std::vector<BareFrame> bare;
		start = Now();
		loaded = BareLoad(input.c_str(), &bare);
		bareLoad.seconds.push_back(Now() - start);
		if (!loaded || bare.size() != frames) {
			fprintf(stderr, "the bare loop did not load every frame\n");
			return 1;
		}

		start = Now();
		bool saved = capture->SavePackets(capturePath.c_str());
		captureSave.seconds.push_back(Now() - start);
		start = Now();
		// BareSave stands first so that it runs, and is timed, even if Capture's save failed.
		saved = BareSave(barePath.c_str(), bare) && saved;
		bareSave.seconds.push_back(Now() - start);
		if (!saved) {
			fprintf(stderr, "a save failed\n");
			return 1;
		}

		// Both copies go before the next round, so rounds do not pile up in memory.
		delete capture;
		FreeBare(&bare);
	}

	// Compares what the last round left behind. Both outputs were written from loaded frames, so a
	// match with the input vouches for the loads as well as the saves.
	if (!SameFiles(input.c_str(), capturePath.c_str())
		|| !SameFiles(input.c_str(), barePath.c_str())) {
		fprintf(stderr, "a saved file differs from the one loaded\n");
		return 1;
	}

	Print(captureLoad, frames, bytes);
	Print(bareLoad, frames, bytes);
	Print(captureSave, frames, bytes);
	Print(bareSave, frames, bytes);
	PrintRatio("load", captureLoad, bareLoad);
	PrintRatio("save", captureSave, bareSave);
	printf(
		"  memory per packet beyond its %.1f bytes: %.1f bytes (heap in use, mallinfo2)\n",
		static_cast<double>(payload) / frames, perPacket);
	struct rusage usage;
	getrusage(RUSAGE_SELF, &usage);
	// Linux gives ru_maxrss in KiB. The peak includes the bare frames, which are in memory
	// together with Capture's packets during the saves.
	printf("  peak RSS %.1f MB\n", usage.ru_maxrss / 1024.0);

	unlink(input.c_str());
	unlink(capturePath.c_str());
	unlink(barePath.c_str());
	return 0;
}
