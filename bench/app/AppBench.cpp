// The whole program on the headless display, driven through its windows:
//
//	1. opening a capture of N frames (1,000,000 by default; frames of the
//	   simulated radio's scene) until every row
//	   is listed, against tshark on the same file in the same run and
//	   against two bare loops (the two-reads-per-record load and a
//	   decode-and-build-row loop), with the heap each listed frame costs
//	   beyond its own bytes;
//	2. a live capture with "Scroll in view" from a driver paced at 200,000
//	   frames/s: every frame listed, and how long the window takes to
//	   answer while it runs;
//	3. the same from a driver that delivers as fast as it can: memory,
//	   answers, and the frames the queue refused;
//	4. 100 Start/Stop cycles of 10,000 frames: memory after the first and
//	   after the last;
//	5. opening phase 1's N frames with the list sorted by Destination
//	   against the same open unsorted, alternately, each in a fresh program;
//	6. phase 2 with the simulated radio's frames, unsorted and with the
//	   list sorted by Source;
//	f. after an unpaced capture that filled the window's queue: whether and
//	   how soon the window draws what is invalidated, and its answers.
//
//	app-bench [frames] [directory] [phases, e.g. 1234f] [cycles]
//
// Phase g only writes the capture phase 1 opens and keeps it, to open by
// hand.

#include "app/AppMessages.h"
#include "app/Application.h"
#include "app/FloatField.h"
#include "bench/app/BenchProgram.h"
#include "bench/app/PacedDriver.h"
#include "bench/common/SceneCapture.h"
#include "capture/Capture.h"
#include "capture/Packet.h"
#include "capture/file/PcapFormat.h"
#include "handler/HandlerBinding.h"
#include "handler/PacketHandler.h"

#include <AppDefs.h>
#include <ColumnListView.h>
#include <ColumnTypes.h>
#include <DeviceTesting.h>
#include <Entry.h>
#include <InterfaceTesting.h>
#include <LooperTesting.h>
#include <Messenger.h>
#include <RadioScene.h>
#include <Row.h>
#include <Window.h>
#include <image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" {
int __real_open(const char* path, int flags, ...);
ssize_t __real_read(int descriptor, void* buffer, size_t size);
int __real_close(int descriptor);
}

using namespace InterfaceTesting;

namespace {

// A busy channel: beacons with real addresses, ACK/CTS, data frames in
// every direction, probes.
void
MakeFrame(std::mt19937& random, std::vector<uint8>* frame)
{
	uint32 kind = random() % 100;
	size_t length;
	uint8 control;
	uint8 flags = 0;
	if (kind < 45) {
		control = 0x80;
		length = 100 + random() % 201;
	} else if (kind < 70) {
		control = (kind & 1) ? 0xd4 : 0xc4;
		length = 10;
	} else if (kind < 95) {
		control = (kind & 1) ? 0x88 : 0x08;
		flags = random() % 4;
		length = (random() % 10 < 6) ? 60 + random() % 141
									 : 1000 + random() % 501;
	} else {
		control = (kind & 1) ? 0x40 : 0x50;
		length = 60 + random() % 241;
	}
	frame->resize(length);
	(*frame)[0] = control;
	(*frame)[1] = flags;
	for (size_t i = 2; i < length; i++)
		(*frame)[i] = static_cast<uint8>(random());
}


// Frames as a real network carries them, from the simulated radio's scene:
// tshark takes about twice as long on random bytes after the frame control.
bool
Generate(const char* path, size_t frames)
{
	return WriteSceneCapture(path, frames);
}


// Two reads and one packet per record, nothing else.
double
BareLoad(const char* path, size_t* count)
{
	double start = Now();
	std::vector<BPacket*> packets;
	int descriptor = __real_open(path, O_RDONLY);
	uint8 header[PcapFormat::kFileHeaderSize];
	static uint8 buffer[262144];
	if (descriptor >= 0
		&& __real_read(descriptor, header, sizeof(header)) == sizeof(header)) {
		uint8 record[PcapFormat::kRecordHeaderSize];
		while (
			__real_read(descriptor, record, sizeof(record)) == sizeof(record)) {
			PcapFormat::RecordHeader fields;
			PcapFormat::ReadRecordHeader(record, false, &fields);
			uint32 length = fields.fCapturedLength;
			if (length > sizeof(buffer)
				|| __real_read(descriptor, buffer, length)
					!= static_cast<ssize_t>(length))
				break;
			packets.push_back(new BPacket(buffer, length,
				PcapFormat::Timestamp(fields, false)));
		}
	}
	if (descriptor >= 0)
		__real_close(descriptor);
	double seconds = Now() - start;
	*count = packets.size();
	for (BPacket* packet : packets)
		delete packet;
	return seconds;
}


// The rows the window builds, into a plain vector: frame number, time and
// the add-on's four fields.
double
BareRows(Capture* capture, BPacketHandler* handler)
{
	std::vector<BRow*> rows;
	double start = Now();
	int64 first = 0;
	for (int32 i = 0;; i++) {
		BPacket* packet = capture->GetPacketAt(i);
		if (packet == NULL)
			break;
		BRow* row = new BRow(16);
		row->SetField(new BIntegerField(static_cast<int32>(rows.size()) + 1),
			0);
		if (first == 0)
			first = packet->fTimestamp;
		row->SetField(new BFloatField(static_cast<float>(
						  static_cast<long double>(packet->fTimestamp - first)
						  / 1000000.0L)),
			1);
		handler->Handle(packet, row);
		rows.push_back(row);
	}
	double seconds = Now() - start;
	for (BRow* row : rows)
		delete row;
	return seconds;
}


double
Tshark(const std::string& path)
{
	if (system("command -v tshark > /dev/null 2>&1") != 0)
		return -1;
	std::string command = "tshark -r '" + path
		+ "' -T fields"
		  " -e frame.number -e frame.time_relative -e wlan.sa -e wlan.da"
		  " -e wlan.fc.type -e wlan.fc.subtype > /dev/null 2>&1";
	double start = Now();
	int status = system(command.c_str());
	double seconds = Now() - start;
	return status == 0 ? seconds : -1;
}


void
OpenPhase(size_t frames, const std::string& directory)
{
	std::string path = directory + "/app-bench-capture.pcap";
	printf("== open a capture of %zu frames (%s)\n", frames, path.c_str());
	if (!Generate(path.c_str(), frames)) {
		printf("  cannot write %s\n", path.c_str());
		return;
	}

	// The program first: the bare row loop would leave the row allocator's
	// chunks behind for it to reuse, hiding what its rows cost.
	BenchProgram program;
	if (!program.Start(DeviceTree())) {
		printf("  the program did not start\n");
		return;
	}
	size_t before = HeapInUse();
	double open = program.Open(path.c_str());
	int32 rows = program.CountRows();
	size_t after = HeapInUse();
	program.Quit();

	size_t count = 0;
	double bareLoad = BareLoad(path.c_str(), &count);
	Capture capture(NULL);
	capture.LoadPackets(path.c_str());
	image_id image = B_ERROR;
	BPacketHandler* handler = NULL;
	HandlerBinding::Bind(&image, &handler);
	double bareRows = BareRows(&capture, handler);
	HandlerBinding::Release(&image, &handler);
	uint64 packetBytes = 0;
	for (int32 i = 0; capture.GetPacketAt(i) != NULL; i++)
		packetBytes += capture.GetPacketAt(i)->fLength;
	for (int32 i = 0; capture.GetPacketAt(i) != NULL; i++)
		delete capture.GetPacketAt(i);
	capture.fPackets->MakeEmpty();

	double tshark = Tshark(path);

	double bare = bareLoad + bareRows;
	printf("  Raydrift open until listed: %.3f s, %d rows\n", open, rows);
	printf("  bare loops: load %.3f s + rows %.3f s = %.3f s; open is"
		   " %.2fx their sum (goal <= 1.5x)\n",
		bareLoad, bareRows, bare, open / bare);
	if (tshark > 0)
		printf("  tshark -T fields: %.3f s; Raydrift is %.1fx faster"
			   " (goal >= 10x)\n",
			tshark, tshark / open);
	else
		printf("  tshark: not available\n");
	double perFrame = rows > 0
		? (static_cast<double>(after) - before - packetBytes) / rows
		: 0;
	printf("  heap per listed frame beyond its bytes: %.0f bytes (goal <="
		   " 330)\n",
		perFrame);
	unlink(path.c_str());
}


// The pcap 105 capture at from as another tool's radiotap pcapng: one
// section, one interface of link type 127, an enhanced packet block per
// frame behind an 8-byte radiotap header, stamps in microseconds.
bool
WriteRadiotapPcapng(const std::string& from, const std::string& to)
{
	FILE* in = fopen(from.c_str(), "rb");
	FILE* out = fopen(to.c_str(), "wb");
	bool written = in != NULL && out != NULL;
	auto put = [&](uint32 value) {
		written = written && fwrite(&value, 4, 1, out) == 1;
	};
	uint8 header[24];
	written = written && fread(header, sizeof(header), 1, in) == 1;
	// Section header block, then the interface.
	put(0x0a0d0d0a), put(28), put(0x1a2b3c4d), put(0x00000001);
	put(0xffffffff), put(0xffffffff), put(28);
	put(1), put(20), put(127), put(262144), put(20);
	static const uint8 radiotap[8] = {0, 0, 8, 0, 0, 0, 0, 0};
	std::vector<uint8> frame;
	uint8 zeros[4] = {};
	uint32 record[4];
	while (written && fread(record, sizeof(record), 1, in) == 1) {
		uint32 length = record[2];
		frame.resize(length);
		if (length > 0 && fread(frame.data(), length, 1, in) != 1)
			return false;
		uint32 captured = length + sizeof(radiotap);
		uint32 padding = (4 - captured % 4) % 4;
		uint32 total = 32 + captured + padding;
		uint64 micros = uint64(record[0]) * 1000000 + record[1];
		put(6), put(total), put(0), put(uint32(micros >> 32));
		put(uint32(micros)), put(captured), put(captured);
		written = written && fwrite(radiotap, sizeof(radiotap), 1, out) == 1
			&& (length == 0 || fwrite(frame.data(), length, 1, out) == 1)
			&& (padding == 0 || fwrite(zeros, padding, 1, out) == 1);
		put(total);
	}
	if (in != NULL)
		fclose(in);
	if (out != NULL && fclose(out) != 0)
		written = false;
	return written;
}


// File ▸ Import… of the scene's capture as a radiotap pcapng until every
// row is listed, against tshark reading the same file.
void
ImportPhase(size_t frames, const std::string& directory)
{
	std::string pcap = directory + "/app-bench-capture.pcap";
	std::string path = directory + "/app-bench-radiotap.pcapng";
	printf("== import a radiotap pcapng of %zu frames (%s)\n", frames,
		path.c_str());
	if (!Generate(pcap.c_str(), frames) || !WriteRadiotapPcapng(pcap, path)) {
		printf("  cannot write %s\n", path.c_str());
		return;
	}
	unlink(pcap.c_str());

	BenchProgram program;
	if (!program.Start(DeviceTree())) {
		printf("  the program did not start\n");
		return;
	}
	double import = program.Import(path.c_str());
	int32 rows = program.CountRows();
	program.Quit();
	double tshark = Tshark(path);
	printf("  Raydrift import until listed: %.3f s, %d rows\n", import, rows);
	if (tshark > 0)
		printf("  tshark -T fields: %.3f s; Raydrift is %.1fx faster\n", tshark,
			tshark / import);
	else
		printf("  tshark: not available\n");
	unlink(path.c_str());
}


// Sorts the main window's list by the column at that display position, as
// a click on its header does.
bool
SortBy(BWindow* window, int32 column)
{
	BColumnListView* list = dynamic_cast<BColumnListView*>(
		FindView(window, "clv"));
	if (list == NULL || !window->Lock())
		return false;
	list->SetSortColumn(list->ColumnAt(column), false, true);
	window->Unlock();
	return true;
}


const double kPacedRate = 200000;
const int64 kPacedFrames = 1000000;


// With the list sorted by the column at that display position first, unless
// it is -1.
void
Paced(std::shared_ptr<PacedDriver> driver, int32 sortColumn = -1)
{
	BenchProgram program;
	if (!program.Start(DeviceTree().AddDriver(driver))
		|| (sortColumn >= 0 && !SortBy(program.fWindow, sortColumn))
		|| !program.StartCapture(false, true)) {
		printf("  the capture did not start\n");
		return;
	}
	double start = Now();
	std::vector<double> latencies = program.Probe(
		[&] { return driver->Finished(); });
	double seconds = Now() - start;
	program.Wait();
	int32 rows = program.CountRows();
	int64 refused = program.fWindow->CountDroppedMessages();
	int64 redraws = program.fWindow->CountRedraws();
	program.Stop();
	printf("  delivered %lld in %.2f s (%.0f frames/s), listed %d, refused"
		   " by the queue %lld, %lld redraws\n",
		static_cast<long long>(driver->CountDelivered()), seconds,
		driver->CountDelivered() / seconds, rows,
		static_cast<long long>(refused), static_cast<long long>(redraws));
	PrintLatencies(latencies);
	program.Quit();
}


void
PacedPhase()
{
	printf("== live capture with scroll, paced at %.0f frames/s, %lld"
		   " frames\n",
		kPacedRate, static_cast<long long>(kPacedFrames));
	Paced(std::make_shared<PacedDriver>("rt25xx", kPacedRate, kPacedFrames));
}


void
UnpacedPhase()
{
	const double kSeconds = 3;
	printf("== live capture with scroll, unpaced, %.0f s\n", kSeconds);
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	DeviceScript script;
	std::mt19937 random(7);
	std::vector<uint8> frame;
	for (int i = 0; i < 64; i++) {
		MakeFrame(random, &frame);
		script.Frame(frame);
	}
	radio->AddDevice("0", script.ThenRepeat());
	BenchProgram program;
	if (!program.Start(DeviceTree().AddDriver(radio))
		|| !program.StartCapture(false, true)) {
		printf("  the capture did not start\n");
		return;
	}
	long residentBefore = ResidentKiB("VmRSS:");
	double start = Now();
	std::vector<double> latencies = program.Probe(
		[&] { return Now() - start >= kSeconds; });
	int64 refused = program.fWindow->CountDroppedMessages();
	program.Stop();
	double seconds = Now() - start;
	int64 delivered = radio->CountFramesDelivered();
	int32 rows = program.CountRows();
	int64 refusedAtStop = program.fWindow->CountDroppedMessages();
	printf("  delivered %lld in %.2f s (%.0f frames/s), listed %d, refused"
		   " by the queue %lld, dropped after Stop %lld\n",
		static_cast<long long>(delivered), seconds, delivered / seconds, rows,
		static_cast<long long>(refusedAtStop),
		static_cast<long long>(delivered - rows - refusedAtStop));
	printf("  refused while capturing: %lld; resident %ld KiB before, peak"
		   " %ld KiB (%.0f bytes per listed frame over the start)\n",
		static_cast<long long>(refused), residentBefore, ResidentKiB("VmHWM:"),
		rows > 0 ? (ResidentKiB("VmHWM:") - residentBefore) * 1024.0 / rows
				 : 0.0);
	PrintLatencies(latencies);
	program.Quit();
}


void
CyclesPhase(int kCycles)
{
	const int kFrames = 10000;
	printf("== %d Start/Stop cycles of %d frames\n", kCycles, kFrames);
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	std::mt19937 random(9);
	std::vector<uint8> frame;
	DeviceScript script;
	for (int i = 0; i < kFrames; i++) {
		MakeFrame(random, &frame);
		script.Frame(frame);
	}
	radio->AddDevice("0", script.ThenBlock());
	BenchProgram program;
	if (!program.Start(DeviceTree().AddDriver(radio))) {
		printf("  the program did not start\n");
		return;
	}
	size_t firstHeap = 0;
	long firstResident = 0;
	double start = Now();
	for (int cycle = 1; cycle <= kCycles; cycle++) {
		if (!program.StartCapture(cycle > 1, false)
			|| !radio->WaitForBlockedReads(1, 60000000)) {
			printf("  cycle %d did not start\n", cycle);
			break;
		}
		program.Wait();
		if (program.CountRows() != kFrames)
			printf("  cycle %d listed %d rows\n", cycle, program.CountRows());
		program.Stop();
		if (cycle == 1) {
			firstHeap = HeapInUse();
			firstResident = ResidentKiB("VmRSS:");
		}
		if (cycle % 10 == 0 || cycle <= 4)
			printf("  after cycle %d: heap %zu, resident %ld KiB\n", cycle,
				HeapInUse(), ResidentKiB("VmRSS:"));
	}
	double seconds = Now() - start;
	size_t lastHeap = HeapInUse();
	long lastResident = ResidentKiB("VmRSS:");
	printf("  %.2f s in all (%.1f ms a cycle)\n", seconds,
		seconds * 1e3 / kCycles);
	printf("  heap in use after cycle 1: %zu bytes, after cycle %d: %zu"
		   " (%+.2f%%, goal within 5%%)\n",
		firstHeap, kCycles, lastHeap,
		(static_cast<double>(lastHeap) - firstHeap) * 100.0 / firstHeap);
	printf("  resident after cycle 1: %ld KiB, after cycle %d: %ld KiB"
		   " (%+.2f%%)\n",
		firstResident, kCycles, lastResident,
		(lastResident - firstResident) * 100.0 / firstResident);
	program.Quit();
}


int64
Redraws(BWindow* window)
{
	int64 redraws = -1;
	if (window->Lock()) {
		redraws = window->CountRedraws();
		window->Unlock();
	}
	return redraws;
}


void
AfterFloodPhase()
{
	const double kSeconds = 3;
	const int kProbes = 20;
	const double kDrawTimeout = 2;
	printf("== after an unpaced capture of %.0f s: drawing and answers\n",
		kSeconds);
	auto radio = std::make_shared<ScriptedDriver>("rt25xx");
	DeviceScript script;
	std::mt19937 random(11);
	std::vector<uint8> frame;
	for (int i = 0; i < 64; i++) {
		MakeFrame(random, &frame);
		script.Frame(frame);
	}
	radio->AddDevice("0", script.ThenRepeat());
	BenchProgram program;
	if (!program.Start(DeviceTree().AddDriver(radio))
		|| !program.StartCapture(false, true)) {
		printf("  the capture did not start\n");
		return;
	}
	BWindow* window = program.fWindow;
	int64 redrawsBefore = Redraws(window);
	std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
	int64 floodRedraws = Redraws(window) - redrawsBefore;
	// The full queue refuses the Stop too, now and then.
	while (window->PostMessage(CAPTURE_STOP) != B_OK)
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	program.Wait();
	printf("  refused by the queue %lld, %lld redraws during the flood\n",
		static_cast<long long>(window->CountDroppedMessages()),
		static_cast<long long>(floodRedraws));

	BView* list = FindView(window, "clv");
	std::vector<double> draws;
	std::vector<double> answers;
	for (int probe = 0; probe < kProbes && list != NULL; probe++) {
		int64 before = Redraws(window);
		window->Lock();
		list->Invalidate();
		window->Unlock();
		double start = Now();
		while (Redraws(window) == before && Now() - start < kDrawTimeout)
			std::this_thread::sleep_for(std::chrono::microseconds(200));
		if (Redraws(window) != before)
			draws.push_back(Now() - start);
		start = Now();
		if (LooperTesting::WaitForLooper(window, 5000000) == B_OK)
			answers.push_back(Now() - start);
		else
			answers.push_back(-1);
	}
	std::sort(draws.begin(), draws.end());
	if (draws.empty())
		printf("  after the flood: none of %d invalidations drawn within"
			   " %.0f s\n",
			kProbes, kDrawTimeout);
	else
		printf("  after the flood: %zu of %d invalidations drawn, median %.2f"
			   " ms, max %.2f ms after the invalidation\n",
			draws.size(), kProbes, draws[draws.size() / 2] * 1e3,
			draws.back() * 1e3);
	PrintLatencies(answers);
	program.Quit();
}


// The simulated radio's air, as a capture: beacons with their elements,
// probes, authentication and association, data in every direction with LLC
// and IP, QoS data, null frames, RTS/CTS/ACK and a few odd frames.
std::vector<std::vector<uint8>>
SceneFrames(size_t count)
{
	RadioScene scene(7);
	std::vector<std::vector<uint8>> frames;
	for (size_t i = 0; i < count; i++) {
		frames.push_back(scene.Peek().fData);
		scene.Pop();
	}
	return frames;
}


// File ▸ Open… of the file in a program of its own, the list sorted first
// by the column at that display position unless it is -1.
double
OpenInFreshProgram(const std::string& path, int32 sortColumn, int32* rows)
{
	BenchProgram program;
	if (!program.Start(DeviceTree())
		|| (sortColumn >= 0 && !SortBy(program.fWindow, sortColumn))) {
		return -1;
	}
	double seconds = program.Open(path.c_str());
	*rows = program.CountRows();
	program.Quit();
	return seconds;
}


void
SortedOpenPhase(size_t frames, const std::string& directory)
{
	const int kRounds = 2;
	printf("== open %zu frames of the simulated radio's scene with the list"
		   " sorted by Destination, against unsorted, alternately\n",
		frames);
	std::string path = directory + "/app-bench-sorted.pcap";
	if (!Generate(path.c_str(), frames)) {
		printf("  cannot write %s\n", path.c_str());
		return;
	}
	double unsorted = 0;
	double sorted = 0;
	for (int round = 0; round < kRounds; round++) {
		int32 unsortedRows = 0;
		int32 sortedRows = 0;
		double plain = OpenInFreshProgram(path, -1, &unsortedRows);
		double byDestination = OpenInFreshProgram(path, 3, &sortedRows);
		printf("  unsorted %.3f s (%d rows), sorted by Destination %.3f s"
			   " (%d rows)\n",
			plain, unsortedRows, byDestination, sortedRows);
		unsorted += plain;
		sorted += byDestination;
	}
	printf("  sorted open is %.2fx the unsorted one (goal <= 1.3x)\n",
		sorted / unsorted);
	unlink(path.c_str());
}


// The scene's frames paced as phase 2 paces its own, unsorted and with the
// list sorted by Source.
void
SortedPacedPhase()
{
	printf("== live capture with scroll, paced at %.0f frames/s, %lld"
		   " frames of the simulated radio's scene\n",
		kPacedRate, static_cast<long long>(kPacedFrames));
	std::vector<std::vector<uint8>> frames = SceneFrames(4096);
	printf("  unsorted:\n");
	Paced(std::make_shared<PacedDriver>("rt25xx", kPacedRate, kPacedFrames,
		frames));
	printf("  sorted by Source:\n");
	Paced(std::make_shared<PacedDriver>("rt25xx", kPacedRate, kPacedFrames,
			  frames),
		2);
}

}


int
main(int argc, char** argv)
{
	size_t frames = argc > 1 ? strtoul(argv[1], NULL, 10) : 1000000;
	std::string directory = argc > 2 ? argv[2] : RAYDRIFT_BENCH_DIR;
	std::string phases = argc > 3 ? argv[3] : "1234f";
	int cycles = argc > 4 ? atoi(argv[4]) : 100;
	UseHeadlessDisplay();
	// What the runs keep (frames, columns, devices) stays out of the user's
	// settings.
	setenv("XDG_CONFIG_HOME", (directory + "/app-bench-config").c_str(), 1);

	if (phases.find('g') != std::string::npos) {
		std::string path = directory + "/app-bench-capture.pcap";
		bool written = Generate(path.c_str(), frames);
		printf("%s %s (%zu frames)\n", written ? "wrote" : "cannot write",
			path.c_str(), frames);
	}
	if (phases.find('1') != std::string::npos)
		OpenPhase(frames, directory);
	if (phases.find('2') != std::string::npos)
		PacedPhase();
	if (phases.find('3') != std::string::npos)
		UnpacedPhase();
	if (phases.find('4') != std::string::npos)
		CyclesPhase(cycles);
	if (phases.find('5') != std::string::npos)
		SortedOpenPhase(frames, directory);
	if (phases.find('6') != std::string::npos)
		SortedPacedPhase();
	if (phases.find('f') != std::string::npos)
		AfterFloodPhase();
	if (phases.find('i') != std::string::npos)
		ImportPhase(frames, directory);
	return 0;
}
