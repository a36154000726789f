#ifndef RAYDRIFT_BENCH_PROGRAM_H
#define RAYDRIFT_BENCH_PROGRAM_H

#include <OS.h>

#include <functional>
#include <vector>

class Application;
class BWindow;
class DeviceTree;

// Seconds on a steady clock.
double Now();
// Bytes of heap in use, malloc's own count.
size_t HeapInUse();
// A field of /proc/self/status in KiB ("VmRSS:", "VmHWM:"), -1 if absent.
long ResidentKiB(const char* field);
// Median, p99 and worst of sampled answer times (seconds; -1 = none).
void PrintLatencies(const std::vector<double>& latencies);

// The whole program on the headless display, driven through its windows as
// the benchmarks need it.
class BenchProgram {
public:
	// With the scripted drivers of the tree, or the program's own drivers.
	bool Start(const DeviceTree& tree);
	bool StartWithOwnDrivers();
	void Stop();
	void Quit();
	// Until the window has handled everything posted so far.
	void Wait();
	int32 CountRows();

	// Capture ▸ Start, "Don't save" when asked, the dialog's options
	// (the device by its name when given), Start.
	bool StartCapture(bool unsaved, bool scroll, const char* device = NULL);
	// File ▸ Open… binds the add-on; the file itself goes in as the open
	// panel sends it. Seconds until the window has listed it, or -1.
	double Open(const char* path);
	// The same through File ▸ Import….
	double Import(const char* path);
	// Latencies of the window's answers, sampled every 20 ms until done.
	std::vector<double> Probe(const std::function<bool()>& done);

	Application* fApplication = NULL;
	BWindow* fWindow = NULL;

private:
	double OpenThrough(uint32 command, uint32 choice, const char* path);

	bool fMounted = false;
};

#endif
