// The details of every frame of a realistic capture: raydrift-cli show in
// both forms against tshark's full dissection (-T json, and -V, its text
// tree), each a process with its output to /dev/null, rounds interleaved;
// the median wall time and peak memory of each are printed. The floor is
// the add-on's details entry point alone over the mapped capture, with a
// sink that only counts.
//
//	details-bench [frames] [rounds] [directory]

#include "bench/common/CommandTiming.h"
#include "bench/common/SceneCapture.h"
#include "cli/PacketDecoder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Counts {
	size_t fields;
	size_t labelBytes;
};


void
CountField(void* cookie, const FrameField* field)
{
	Counts* counts = static_cast<Counts*>(cookie);
	counts->fields++;
	counts->labelBytes += strlen(field->fLabel);
}


void
CloseField(void*)
{
}


// Returns the seconds the decoding took; 0 when the add-on has no details.
double
BareLoop(const std::string& path, size_t* frames, Counts* counts)
{
	PacketDecoder decoder;
	std::string error;
	if (!decoder.Load(&error) || decoder.Details() == nullptr) {
		fprintf(stderr, "no details entry point: %s\n", error.c_str());
		return 0;
	}
	decode_frame_details_func details = decoder.Details();
	int descriptor = open(path.c_str(), O_RDONLY);
	struct stat status;
	fstat(descriptor, &status);
	const uint8* bytes = static_cast<const uint8*>(
		mmap(nullptr, status.st_size, PROT_READ, MAP_PRIVATE, descriptor, 0));
	*counts = Counts{0, 0};
	FrameFieldSink sink = {sizeof(FrameFieldSink), counts, &CountField,
		&CloseField};
	double start = Now();
	size_t offset = 24;
	size_t count = 0;
	while (offset + 16 <= static_cast<size_t>(status.st_size)) {
		uint32 length;
		memcpy(&length, bytes + offset + 8, 4);
		details(bytes + offset + 16, length, &sink);
		offset += 16 + length;
		count++;
	}
	double seconds = Now() - start;
	munmap(const_cast<uint8*>(bytes), status.st_size);
	close(descriptor);
	*frames = count;
	return seconds;
}


struct Entry {
	const char* name;
	std::vector<std::string> command;
	std::vector<Run> runs;
};

}


int
main(int argc, char** argv)
{
	size_t frames = argc > 1 ? strtoull(argv[1], nullptr, 10) : 1000000;
	int rounds = argc > 2 ? atoi(argv[2]) : 3;
	std::string directory = argc > 3 ? argv[3] : RAYDRIFT_BENCH_DIR;
	if (frames == 0 || rounds < 1) {
		fprintf(stderr, "usage: details-bench [frames] [rounds] [directory]\n");
		return 2;
	}
	std::string cli = RAYDRIFT_BENCH_DIR "/bin/raydrift-cli";
	std::string pcap = directory + "/details-bench.pcap";

	printf("generating %zu frames of the simulated radio's scene\n", frames);
	uint64 size = 0;
	if (!WriteSceneCapture(pcap.c_str(), frames, 7, 1700000000, &size)) {
		fprintf(stderr, "cannot write %s\n", pcap.c_str());
		return 1;
	}
	printf("  %s: %.1f MB\n\n", pcap.c_str(), size / 1e6);

	std::vector<Entry> entries = {
		{"raydrift-cli show --format json",
			{cli, "show", pcap, "--format", "json"}, {}},
		{"tshark -T json", {"tshark", "-n", "-r", pcap, "-T", "json"}, {}},
		{"raydrift-cli show (text)", {cli, "show", pcap}, {}},
		{"tshark -V", {"tshark", "-n", "-r", pcap, "-V"}, {}},
	};
	bool tshark = Installed("tshark");
	if (!tshark)
		printf("tshark: not installed, skipped\n");

	size_t decoded = 0;
	Counts counts = {0, 0};
	std::vector<double> bare;
	for (int round = 0; round < rounds; round++) {
		bare.push_back(BareLoop(pcap, &decoded, &counts));
		// A different order each round, so no command always runs first.
		for (size_t k = 0; k < entries.size(); k++) {
			size_t i = (k + round) % entries.size();
			if (entries[i].command[0] != cli && !tshark)
				continue;
			Run run = Measure(entries[i].command);
			entries[i].runs.push_back(run);
			printf("round %d  %-34s %8.3f s  %7.1f MB peak  status %d\n",
				round + 1, entries[i].name, run.seconds,
				run.peakKilobytes / 1024.0, run.status);
			fflush(stdout);
		}
	}

	printf("\nmedians over %d rounds, %zu frames (%.1f fields a frame):\n",
		rounds, frames, decoded > 0 ? double(counts.fields) / decoded : 0.0);
	printf("  %-34s %8.3f s  %9.0f frames/s\n", "details entry point alone",
		Median(bare), decoded / Median(bare));
	std::vector<double> medians(entries.size(), 0);
	for (size_t i = 0; i < entries.size(); i++) {
		if (entries[i].runs.empty())
			continue;
		std::vector<double> seconds;
		long peak = 0;
		for (const Run& run : entries[i].runs) {
			seconds.push_back(run.seconds);
			peak = std::max(peak, run.peakKilobytes);
		}
		medians[i] = Median(seconds);
		printf("  %-34s %8.3f s  %9.0f frames/s  %7.1f MB peak\n",
			entries[i].name, medians[i], frames / medians[i], peak / 1024.0);
	}
	if (medians[0] > 0 && medians[1] > 0)
		printf("\ntshark -T json / show --format json: %.1fx (goal >= 20x)\n",
			medians[1] / medians[0]);
	if (medians[2] > 0 && medians[3] > 0)
		printf("tshark -V / show: %.1fx\n", medians[3] / medians[2]);

	unlink(pcap.c_str());
	return 0;
}
