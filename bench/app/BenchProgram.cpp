/*
 * Starts the whole application in this process and drives it through its main window with posted
 * messages, pressed buttons and timed waits, while the free functions measure time, heap and
 * resident memory. A start must come first and succeed, since it sets fWindow, which the driving
 * calls use. Opening and importing share one path that posts the file to the window and waits for
 * its looper, so the time returned includes the window's work. Quit ends the run and answers the
 * alerts that come up on the way.
 */
#include "bench/app/BenchProgram.h"

#include "app/AppMessages.h"
#include "app/Application.h"

#include <AppDefs.h>
#include <ColumnListView.h>
#include <DeviceTesting.h>
#include <Entry.h>
#include <InterfaceTesting.h>
#include <LooperTesting.h>
#include <MenuField.h>
#include <MenuTesting.h>
#include <Messenger.h>
#include <Window.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <thread>

using namespace InterfaceTesting;

namespace {

const bigtime_t kLong = 600000000;

}


double
Now()
{
	using namespace std::chrono;
	return duration<double>(steady_clock::now().time_since_epoch()).count();
}


size_t
HeapInUse()
{
	// Hands freed pages back to the kernel where it can, so a VmRSS reading taken right after, as
	// in the soak benchmark, counts fewer of them.
	malloc_trim(0);
	struct mallinfo2 info = mallinfo2();
	// Blocks that malloc maps on their own are not in uordblks; hblkhd counts them.
	return info.uordblks + info.hblkhd;
}


long
ResidentKiB(const char* field)
{
	FILE* status = fopen("/proc/self/status", "r");
	if (status == NULL)
		return -1;
	char line[256];
	long value = -1;
	size_t length = strlen(field);
	while (fgets(line, sizeof(line), status) != NULL) {
		if (strncmp(line, field, length) == 0) {
			// atol skips the blanks after the colon and stops at the unit: "VmRSS:   5120 kB"
			// gives 5120.
			value = atol(line + length);
			break;
		}
	}
	fclose(status);
	return value;
}


void
PrintLatencies(const std::vector<double>& latencies)
{
	std::vector<double> sorted = latencies;
	int refused = 0;
	// ++refused is nonzero, so a negative entry is counted and dropped in one step.
	sorted.erase(std::remove_if(sorted.begin(), sorted.end(),
					 [&](double value) { return value < 0 && ++refused; }),
		sorted.end());
	std::sort(sorted.begin(), sorted.end());
	if (sorted.empty()) {
		printf("  answers: none (%d refused)\n", refused);
		return;
	}
	printf("  answers: %zu samples, median %.2f ms, p99 %.2f ms, max %.2f ms,"
		   " %d not answered within 5 s\n",
		sorted.size(), sorted[sorted.size() / 2] * 1e3,
		sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)] * 1e3,
		sorted.back() * 1e3, refused);
}


bool
BenchProgram::Start(const DeviceTree& tree)
{
	if (MountDeviceTree(tree) != B_OK)
		return false;
	fMounted = true;
	return StartWithOwnDrivers();
}


bool
BenchProgram::StartWithOwnDrivers()
{
	fApplication = new Application();
	if (StartApplication(fApplication) != B_OK)
		return false;
	fWindow = WaitForWindow("Raydrift", 10000000);
	return fWindow != NULL;
}


void
BenchProgram::Stop()
{
	fWindow->PostMessage(CAPTURE_STOP);
	Wait();
}


// StopApplication runs on a second thread, leaving this one free to answer alerts until it
// returns. An alert with a Stop button gets that one, another gets "Don't save". The application
// is deleted only after the join, because the thread still uses it.
void
BenchProgram::Quit()
{
	std::atomic<bool> done(false);
	std::thread quitter([&] {
		StopApplication(fApplication, kLong);
		done = true;
	});
	while (!done) {
		BWindow* alert = WaitForWindow("Warning", 100000);
		if (alert != NULL)
			PressButton(alert,
				FindButton(alert, "Stop") != NULL ? "Stop" : "Don't save");
	}
	quitter.join();
	delete fApplication;
	if (fMounted)
		UnmountDeviceTree();
}


void
BenchProgram::Wait()
{
	LooperTesting::WaitForLooper(fWindow, kLong);
}


int32
BenchProgram::CountRows()
{
	BColumnListView* list = dynamic_cast<BColumnListView*>(
		FindView(fWindow, "clv"));
	// Stays -1 when the list is not found or the window cannot be locked.
	int32 count = -1;
	if (list != NULL && fWindow->Lock()) {
		count = list->CountRows(NULL);
		fWindow->Unlock();
	}
	return count;
}


bool
BenchProgram::StartCapture(bool unsaved, bool scroll, const char* device)
{
	fWindow->PostMessage(CAPTURE_START);
	if (unsaved) {
		BWindow* alert = WaitForWindow("Warning", 10000000);
		if (alert == NULL || PressButton(alert, "Don't save") != B_OK)
			return false;
	}
	BWindow* dialog = WaitForWindow("Start", 10000000);
	if (dialog == NULL)
		return false;
	WaitForIdle(dialog, 10000000);
	if (device != NULL) {
		BMenuField* field = dynamic_cast<BMenuField*>(
			FindView(dialog, "device"));
		if (field == NULL
			|| MenuTesting::ChoosePopUpItem(field, device) != B_OK)
			return false;
		WaitForIdle(dialog, 10000000);
	}
	if (scroll) {
		BView* box = FindView(dialog, "scroll");
		if (box == NULL || ClickView(box, BPoint(6, 6)) != B_OK)
			return false;
		WaitForIdle(dialog, 10000000);
	}
	// The dialog deletes itself: only its messenger is asked afterwards.
	BMessenger messenger(dialog);
	if (PressButton(dialog, "Start") != B_OK)
		return false;
	// A pressed button is not enough: the capture counts as started only once the dialog is gone,
	// which its messenger shows by turning invalid within 10 s.
	bigtime_t deadline = system_time() + 10000000;
	while (messenger.IsValid() && system_time() < deadline)
		snooze(1000);
	return !messenger.IsValid();
}


double
BenchProgram::Open(const char* path)
{
	return OpenThrough(FILE_OPEN, B_REFS_RECEIVED, path);
}


double
BenchProgram::Import(const char* path)
{
	return OpenThrough(FILE_IMPORT, IMPORT_REFS, path);
}


double
BenchProgram::OpenThrough(uint32 command, uint32 choice, const char* path)
{
	fWindow->PostMessage(command);
	Wait();
	BWindow* panel = WaitForWindow("Open", 10000000);
	if (panel == NULL)
		return -1;
	PressButton(panel, "Cancel");
	Wait();

	BEntry entry(path);
	entry_ref ref;
	entry.GetRef(&ref);
	BMessage* refs = new BMessage(choice);
	refs->AddRef("refs", &ref);
	// The clock starts only here, so opening and cancelling the panel is not part of the result.
	double start = Now();
	fWindow->PostMessage(refs);
	Wait();
	return Now() - start;
}


std::vector<double>
BenchProgram::Probe(const std::function<bool()>& done)
{
	std::vector<double> latencies;
	while (!done()) {
		double start = Now();
		// -1 marks an answer that did not come within 5 s; PrintLatencies counts those apart.
		if (LooperTesting::WaitForLooper(fWindow, 5000000) != B_OK)
			latencies.push_back(-1);
		else
			latencies.push_back(Now() - start);
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
	}
	return latencies;
}
