#ifndef RAYDRIFT_BENCH_COMMAND_TIMING_H
#define RAYDRIFT_BENCH_COMMAND_TIMING_H

#include <string>
#include <vector>

// Timing other programs from a benchmark: each command runs as a process of
// its own with its output to /dev/null, so ours and the peers' are measured
// the same way.

struct Run {
	double seconds;
	long peakKilobytes;
	int status;
};

// Seconds on the steady clock.
double Now();
// Runs a command found on PATH (or by its path) to its end: its wall time,
// peak resident memory and exit status (-1 when it did not exit).
Run Measure(const std::vector<std::string>& command);
bool Installed(const char* tool);
double Median(std::vector<double> values);

#endif
