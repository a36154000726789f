// The main window's display filter over a million listed frames, headless:
// from the filter field's Enter (compile, match every frame, show the
// matching rows) until the window has handled it and drawn the result,
// against the 0.5 s goal; then Escape, which shows every row again. Beside
// it in the same run, libpcap alone matching the same frames, the floor of
// any filter.
//
//	filter-bench [frames] [directory]

#include "app/AppMessages.h"
#include "bench/app/BenchProgram.h"
#include "bench/common/SceneCapture.h"
#include "capture/Capture.h"
#include "capture/Packet.h"
#include "capture/filter/FrameFilter.h"

#include <ColumnListView.h>
#include <DeviceTesting.h>
#include <InterfaceTesting.h>
#include <TextControl.h>
#include <Window.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

using namespace InterfaceTesting;

namespace {

const double kGoal = 0.5;
const int kRounds = 3;
const char* const kExpressions[] = {
	"wlan type mgt subtype beacon",
	"not wlan type ctl",
	"wlan type data and len > 200",
	"wlan host ff:ff:ff:ff:ff:ff or wlan type data subtype qos-data",
};


BColumnListView*
List(BWindow* window)
{
	return dynamic_cast<BColumnListView*>(FindView(window, "clv"));
}


// Seconds from Enter in the field until the result is drawn.
double
Apply(BenchProgram& program, const char* expression, int32* shown)
{
	BWindow* window = program.fWindow;
	window->PostMessage(VIEW_FILTER);
	program.Wait();
	BTextControl* field = dynamic_cast<BTextControl*>(
		FindView(window, "filter"));
	window->Lock();
	field->SetText(expression);
	window->Unlock();
	WaitForIdle(window);
	double start = Now();
	window->PostMessage(FILTER_APPLY);
	WaitForIdle(window, 60000000);
	double seconds = Now() - start;
	window->Lock();
	*shown = List(window)->CountShownRows();
	window->Unlock();
	return seconds;
}


double
Clear(BenchProgram& program)
{
	double start = Now();
	program.fWindow->PostMessage(FILTER_CLEAR);
	WaitForIdle(program.fWindow, 60000000);
	return Now() - start;
}


// libpcap over the same packets, nothing else.
double
MatchOnly(const Capture& capture, const char* expression, int32* matched)
{
	FrameFilter filter;
	std::string error;
	if (!filter.Compile(expression, &error))
		return -1;
	double start = Now();
	int32 count = 0;
	for (int32 i = 0; i < capture.fPackets->CountItems(); i++) {
		const BPacket* packet = static_cast<const BPacket*>(
			capture.fPackets->ItemAt(i));
		if (filter.Matches(packet->fData, packet->fLength))
			count++;
	}
	*matched = count;
	return Now() - start;
}

}


int
main(int argc, char** argv)
{
	size_t frames = argc > 1 ? strtoul(argv[1], NULL, 10) : 1000000;
	std::string directory = argc > 2 ? argv[2] : "/tmp";
	std::string path = directory + "/filter-bench-" + std::to_string(getpid())
		+ ".pcap";
	if (!WriteSceneCapture(path.c_str(), frames)) {
		fprintf(stderr, "cannot write %s\n", path.c_str());
		return 1;
	}

	UseHeadlessDisplay();
	BenchProgram program;
	if (!program.Start(DeviceTree())) {
		fprintf(stderr, "the program did not start\n");
		return 1;
	}
	double opened = program.Open(path.c_str());
	printf("%zu frames of the simulated scene listed in %.2f s\n", frames,
		opened);

	Capture capture(NULL);
	capture.LoadPackets(path.c_str());
	printf("%-58s %9s %8s %8s %8s %7s\n", "expression", "shown", "apply",
		"clear", "libpcap", "goal");
	for (const char* expression : kExpressions) {
		double best = 1e9;
		double bestClear = 1e9;
		int32 shown = 0;
		for (int round = 0; round < kRounds; round++) {
			double seconds = Apply(program, expression, &shown);
			best = std::min(best, seconds);
			bestClear = std::min(bestClear, Clear(program));
		}
		int32 matched = 0;
		double alone = MatchOnly(capture, expression, &matched);
		printf("%-58s %9d %7.3fs %7.3fs %7.3fs %7s%s\n", expression, shown,
			best, bestClear, alone, best <= kGoal ? "met" : "MISSED",
			matched == shown ? "" : "  (libpcap matched another count)");
	}
	printf("best of %d rounds each; goal: a filter shown within %.1f s\n",
		kRounds, kGoal);

	program.Quit();
	unlink(path.c_str());
	return 0;
}
