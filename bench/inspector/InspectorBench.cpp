// How long an inspector takes from the list's invocation to its first
// frame drawn, on the headless display, for frames of a realistic capture:
// what the window's handler does (copy the frame, decode its details with
// the add-on bound for it, build the tree and the dump, show the window),
// then the first draw of all of it. The wait for the display's refresh tick
// is left out: drawing is forced at once, so the figure is the work, to set
// against the 16.7 ms of one refresh at 60 Hz.
//
//	inspector-bench [FRAMES]

#include "app/InspectorWindow.h"
#include "bench/common/CommandTiming.h"
#include "bench/common/SceneCapture.h"
#include "capture/Capture.h"
#include "capture/Packet.h"

#include <Application.h>
#include <Font.h>
#include <InterfaceTesting.h>
#include <OS.h>
#include <View.h>
#include <Window.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

int
main(int argc, char** argv)
{
	size_t frames = argc > 1 ? strtoul(argv[1], NULL, 10) : 2000;
	char path[] = "/tmp/inspector-bench-XXXXXX";
	int descriptor = mkstemp(path);
	if (descriptor < 0 || !WriteSceneCapture(path, frames)) {
		fprintf(stderr, "inspector-bench: cannot write the capture\n");
		return 1;
	}
	close(descriptor);
	Capture capture(NULL);
	bool loaded = capture.LoadPackets(path);
	unlink(path);
	if (!loaded) {
		fprintf(stderr, "inspector-bench: cannot read the capture\n");
		return 1;
	}

	InterfaceTesting::UseHeadlessDisplay();
	BApplication* application = new BApplication(
		"application/x-vnd.Raydrift-InspectorBench");
	if (InterfaceTesting::StartApplication(application) != B_OK)
		return 1;

	// The program's main window has drawn its list, in both fonts, before
	// any of its rows can be invoked; so has this run before it measures.
	{
		BWindow* list = new BWindow(BRect(0, 0, 199, 99), "list",
			B_DOCUMENT_WINDOW, 0);
		BView* rows = new BView(list->Bounds(), "rows", B_FOLLOW_ALL_SIDES,
			B_WILL_DRAW);
		list->AddChild(rows);
		list->Show();
		if (list->Lock()) {
			for (const BFont* font : {be_plain_font, be_fixed_font}) {
				rows->SetFont(font);
				rows->DrawString("00:11:22:33:44:55 beacon", BPoint(4, 20));
			}
			rows->Flush();
			list->Quit();
		}
	}

	std::vector<double> open;
	std::vector<double> total;
	int64 first = capture.GetPacketAt(0)->fTimestamp;
	for (int32 i = 0;; i++) {
		BPacket* packet = capture.GetPacketAt(i);
		if (packet == NULL)
			break;
		bigtime_t start = system_time();
		InspectorWindow* inspector = new InspectorWindow(BPoint(100, 100),
			i + 1, *packet, first);
		inspector->Show();
		bigtime_t shown = system_time();
		if (!inspector->Lock())
			return 1;
		// Every view drawn now, as the refresh would draw them.
		for (int32 child = 0; child < inspector->CountChildren(); child++)
			inspector->ChildAt(child)->Flush();
		bigtime_t drawn = system_time();
		inspector->Quit();
		open.push_back((shown - start) / 1000.0);
		total.push_back((drawn - start) / 1000.0);
	}

	auto report = [](const char* what, const std::vector<double>& values) {
		printf("%-34s median %6.3f ms, worst %6.3f ms\n", what, Median(values),
			*std::max_element(values.begin(), values.end()));
	};
	printf("inspector on %zu frames of the simulated radio's scene\n",
		open.size());
	report("built and shown:", open);
	report("to the first frame drawn:", total);
	// The first one also loads the add-on for the first time and lays out
	// the first of the dump's and the tree's glyphs.
	if (total.size() > 1) {
		report("the same, after the first:",
			std::vector<double>(total.begin() + 1, total.end()));
		printf("%-34s %6.3f ms\n", "the first:", total.front());
	}
	printf("one display refresh at 60 Hz: 16.667 ms\n");

	InterfaceTesting::StopApplication(application);
	delete application;
	return 0;
}
