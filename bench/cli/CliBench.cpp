// raydrift-cli against the tools its users know, side by side in one run:
// print on a generated capture against tshark's fields and tcpdump's text,
// and convert of the same frames as pcapng with radiotap headers against
// editcap, and print -f against tcpdump filtering the same capture with
// the same expressions. Each command runs as its own process with its
// output to /dev/null; rounds are interleaved, and the median wall time and
// the peak resident memory of each are printed. A bare in-process loop over
// the mapped capture that decodes every frame is the floor.
//
//	cli-bench [frames] [rounds] [directory]

#include "bench/common/CommandTiming.h"
#include "bench/common/SceneCapture.h"
#include "capture/Packet.h"
#include "capture/file/PcapFormat.h"
#include "cli/PacketDecoder.h"

#include <RadioScene.h>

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

const uint32 kBaseSeconds = 1700000000;


void
Put16(std::vector<uint8>* out, uint16 value)
{
	out->push_back(value & 0xff);
	out->push_back(value >> 8);
}


void
Put32(std::vector<uint8>* out, uint32 value)
{
	Put16(out, value & 0xffff);
	Put16(out, value >> 16);
}


void
Put64(std::vector<uint8>* out, uint64 value)
{
	Put32(out, value & 0xffffffff);
	Put32(out, value >> 32);
}


bool
WriteFile(const std::string& path, const std::vector<uint8>& bytes)
{
	FILE* file = fopen(path.c_str(), "wb");
	if (file == nullptr)
		return false;
	bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
	return fclose(file) == 0 && written;
}


void
Block(std::vector<uint8>* out, uint32 type, const std::vector<uint8>& body)
{
	uint32 padding = (4 - body.size() % 4) % 4;
	uint32 length = 12 + body.size() + padding;
	Put32(out, type);
	Put32(out, length);
	out->insert(out->end(), body.begin(), body.end());
	out->insert(out->end(), padding, 0);
	Put32(out, length);
}


// The simulated radio's scene, written twice: as the window's pcap, and
// as pcapng with nanosecond stamps and a radiotap header before every
// frame (some with an FCS, some with TSFT and channel fields).
bool
WriteCaptures(size_t frames, const std::string& pcap, const std::string& pcapng)
{
	if (!WriteSceneCapture(pcap.c_str(), frames, 7, kBaseSeconds))
		return false;

	std::vector<uint8> next;
	std::vector<uint8> body;
	Put32(&body, 0x1a2b3c4d);
	Put16(&body, 1);
	Put16(&body, 0);
	Put64(&body, ~0ull);
	Block(&next, 0x0a0d0d0a, body);
	body.clear();
	Put16(&body, PcapFormat::kLinkRadiotap);
	Put16(&body, 0);
	Put32(&body, 262144);
	Put16(&body, 9);
	Put16(&body, 1);
	body.insert(body.end(), {9, 0, 0, 0});
	Put32(&body, 0);
	Block(&next, 1, body);

	RadioScene scene(7);
	for (size_t i = 0; i < frames; i++) {
		const RadioScene::Frame& frame = scene.Peek();
		uint64 micros = uint64(kBaseSeconds) * 1000000 + frame.fTime;

		std::vector<uint8> radiotap;
		bool fcs = i % 3 == 0;
		if (i % 2 == 0) {
			radiotap = {0, 0, 9, 0, 0x02, 0, 0, 0,
				static_cast<uint8>(fcs ? 0x10 : 0)};
		} else {
			// TSFT, Flags, Rate, Channel.
			radiotap = {0, 0, 20, 0, 0x0f, 0, 0, 0};
			Put64(&radiotap, frame.fTime);
			radiotap.push_back(fcs ? 0x10 : 0);
			radiotap.push_back(0x0c);
			Put16(&radiotap, 2437);
		}
		std::vector<uint8> record = radiotap;
		record.insert(record.end(), frame.fData.begin(), frame.fData.end());
		if (fcs)
			record.insert(record.end(), {0xde, 0xad, 0xbe, 0xef});

		uint64 nanos = micros * 1000 + 123;
		body.clear();
		Put32(&body, 0);
		Put32(&body, nanos >> 32);
		Put32(&body, nanos & 0xffffffff);
		Put32(&body, record.size());
		Put32(&body, record.size());
		body.insert(body.end(), record.begin(), record.end());
		Block(&next, 6, body);
		scene.Pop();
	}
	return WriteFile(pcapng, next);
}


// The floor: map the capture, decode every frame with the add-on.
double
BareLoop(const std::string& path, size_t* frames)
{
	PacketDecoder decoder;
	std::string error;
	if (!decoder.Load(&error)) {
		fprintf(stderr, "%s\n", error.c_str());
		return 0;
	}
	int descriptor = open(path.c_str(), O_RDONLY);
	struct stat status;
	fstat(descriptor, &status);
	const uint8* bytes = static_cast<const uint8*>(
		mmap(nullptr, status.st_size, PROT_READ, MAP_PRIVATE, descriptor, 0));
	double start = Now();
	const size_t recordHeader = PcapFormat::kRecordHeaderSize;
	size_t offset = PcapFormat::kFileHeaderSize;
	size_t count = 0;
	size_t sum = 0;
	while (offset + recordHeader <= static_cast<size_t>(status.st_size)) {
		PcapFormat::RecordHeader fields;
		PcapFormat::ReadRecordHeader(bytes + offset, false, &fields);
		uint32 length = fields.fCapturedLength;
		BPacket packet(bytes + offset + recordHeader, length, fields.fSeconds);
		decoder.Decode(&packet);
		for (int32 slot = 2; slot <= 5; slot++) {
			if (const char* text = decoder.Text(slot))
				sum += strlen(text);
		}
		offset += recordHeader + length;
		count++;
	}
	double seconds = Now() - start;
	munmap(const_cast<uint8*>(bytes), status.st_size);
	close(descriptor);
	*frames = count;
	if (sum == 0)
		fprintf(stderr, "nothing decoded\n");
	return seconds;
}


// The transmitter of the scene's first beacon, for an address filter that
// selects one access point's frames.
std::string
FirstBeaconSender(uint32 seed)
{
	RadioScene scene(seed);
	while (true) {
		const std::vector<uint8>& frame = scene.Peek().fData;
		if (frame.size() >= 16 && frame[0] == 0x80) {
			char text[18];
			snprintf(text, sizeof(text), "%02x:%02x:%02x:%02x:%02x:%02x",
				frame[10], frame[11], frame[12], frame[13], frame[14],
				frame[15]);
			return text;
		}
		scene.Pop();
	}
}


struct Entry {
	std::string name;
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
		fprintf(stderr, "usage: cli-bench [frames] [rounds] [directory]\n");
		return 2;
	}
	std::string cli = RAYDRIFT_BENCH_DIR "/bin/raydrift-cli";
	std::string pcap = directory + "/cli-bench.pcap";
	std::string pcapng = directory + "/cli-bench-radiotap.pcapng";
	std::string converted = directory + "/cli-bench-converted.pcap";
	std::string edited = directory + "/cli-bench-editcap.pcap";

	printf("generating %zu frames of the simulated radio's scene\n", frames);
	if (!WriteCaptures(frames, pcap, pcapng)) {
		fprintf(stderr, "cannot write the captures in %s\n", directory.c_str());
		return 1;
	}
	struct stat status;
	stat(pcap.c_str(), &status);
	printf("  %s: %.1f MB\n", pcap.c_str(), status.st_size / 1e6);
	stat(pcapng.c_str(), &status);
	printf("  %s: %.1f MB\n\n", pcapng.c_str(), status.st_size / 1e6);

	std::vector<Entry> entries = {
		{"raydrift-cli print (tsv)", {cli, "print", pcap}, {}},
		{"raydrift-cli print --format json",
			{cli, "print", pcap, "--format", "json"}, {}},
		{"tshark -T fields (6 fields)",
			{"tshark", "-r", pcap, "-T", "fields", "-e", "frame.number", "-e",
				"frame.time_relative", "-e", "wlan.sa", "-e", "wlan.da", "-e",
				"wlan.fc.type", "-e", "wlan.fc.subtype"},
			{}},
		{"tcpdump -nn -e -r", {"tcpdump", "-nn", "-e", "-r", pcap}, {}},
		{"raydrift-cli convert", {cli, "convert", pcapng, "-w", converted}, {}},
		{"editcap -F pcap", {"editcap", "-F", "pcap", pcapng, edited}, {}},
	};
	// Pairs from here on: print -f, then tcpdump with the same expression
	// (-nn: no name look-ups, which would time the resolver).
	const size_t firstFilter = entries.size();
	const std::string filters[] = {
		"wlan type mgt subtype beacon",
		"not wlan type ctl",
		"wlan addr2 " + FirstBeaconSender(7),
	};
	for (const std::string& filter : filters) {
		entries.push_back({"print -f '" + filter + "'",
			{cli, "print", pcap, "-f", filter}, {}});
		entries.push_back({"tcpdump -nn -r FILE '" + filter + "'",
			{"tcpdump", "-nn", "-r", pcap, filter}, {}});
	}
	std::vector<bool> available;
	for (const Entry& entry : entries) {
		bool found = entry.command[0] == cli
			|| Installed(entry.command[0].c_str());
		if (!found)
			printf("%s: not installed, skipped\n", entry.command[0].c_str());
		available.push_back(found);
	}

	size_t decoded = 0;
	std::vector<double> bare;
	for (int round = 0; round < rounds; round++) {
		bare.push_back(BareLoop(pcap, &decoded));
		// A different order each round, so no command always runs first.
		for (size_t k = 0; k < entries.size(); k++) {
			size_t i = (k + round) % entries.size();
			if (!available[i])
				continue;
			Run run = Measure(entries[i].command);
			entries[i].runs.push_back(run);
			printf("round %d  %-50s %7.3f s  %7.1f MB peak  status %d\n",
				round + 1, entries[i].name.c_str(), run.seconds,
				run.peakKilobytes / 1024.0, run.status);
			fflush(stdout);
		}
	}

	printf("\nmedians over %d rounds, %zu frames:\n", rounds, frames);
	printf("  %-50s %7.3f s  %9.0f frames/s\n", "bare decoding loop (mapped)",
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
		printf("  %-50s %7.3f s  %9.0f frames/s  %7.1f MB peak\n",
			entries[i].name.c_str(), medians[i], frames / medians[i],
			peak / 1024.0);
	}
	if (medians[0] > 0) {
		if (medians[2] > 0)
			printf("\ntshark / print: %.1fx (goal >= 20x)\n",
				medians[2] / medians[0]);
		if (medians[3] > 0)
			printf("tcpdump / print: %.1fx (goal >= 2x)\n",
				medians[3] / medians[0]);
	}
	if (medians[4] > 0 && medians[5] > 0)
		printf("editcap / convert: %.1fx (goal > 1x)\n",
			medians[5] / medians[4]);
	for (size_t i = firstFilter; i + 1 < entries.size(); i += 2) {
		if (medians[i] > 0 && medians[i + 1] > 0)
			printf("tcpdump / %s: %.1fx (goal >= 1x)\n",
				entries[i].name.c_str(), medians[i + 1] / medians[i]);
	}

	unlink(pcap.c_str());
	unlink(pcapng.c_str());
	unlink(converted.c_str());
	unlink(edited.c_str());
	return 0;
}
