#ifndef RAYDRIFT_CLI_CAPTURE_COMMAND_H
#define RAYDRIFT_CLI_CAPTURE_COMMAND_H

#include <SupportDefs.h>

#include <string>

class Console;

// capture DEVICE -w FILE [-c COUNT] [-a SECONDS]: a live capture through
// Capture and Device as the window makes it, saved with the capture
// store's atomic save when it ends by count, duration, SIGINT or SIGTERM.
class CaptureCommand {
public:
	CaptureCommand(int outputDescriptor, Console* console);

	// argv holds the arguments after the command's name. Blocks SIGINT and
	// SIGTERM while it runs and takes them as the stop request.
	int Run(int argc, const char* const* argv);
	// The same with the stop request coming from a descriptor that turns
	// readable (-1: none), for callers that handle signals themselves.
	int Run(int argc, const char* const* argv, int stopDescriptor);

	static void PrintUsage(int descriptor);

private:
	struct Options {
		const char* fDevice;
		const char* fPath;
		uint64 fCount;
		double fSeconds;
	};

	enum StopReason {
		kStopCount,
		kStopDuration,
		kStopSignal,
		kStopDeviceEnded
	};

	bool ParseOptions(int argc, const char* const* argv, Options* options,
		int* status);
	int CaptureFrames(const Options& options, int stopDescriptor);
	void ReportOpenFailure(const char* device);
	void ShowProgress(uint64 frames, double rate);
	void ClearProgress();

	int fOutputDescriptor;
	Console* fConsole;
	bool fProgressShown;
};

#endif
