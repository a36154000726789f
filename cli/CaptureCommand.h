#ifndef RAYDRIFT_CLI_CAPTURE_COMMAND_H
#define RAYDRIFT_CLI_CAPTURE_COMMAND_H

#include "capture/filter/FrameFilter.h"
#include "cli/CaptureOutput.h"
#include "cli/CaptureSession.h"

#include <SupportDefs.h>

#include <string>

class Console;

// capture DEVICE -w FILE [-c COUNT] [-a SECONDS] [-b RING] [-f EXPR]: a
// live capture through Capture and Device as the window makes it, streamed
// into FILE (or a ring of files) as it arrives, the frames the filter
// matches only, and ended by count, duration, SIGINT, SIGTERM or SIGHUP.
class CaptureCommand {
public:
	CaptureCommand(int outputDescriptor, Console* console);

	// argv holds the arguments after the command's name. Blocks the stop
	// signals while it runs and takes them as the stop request.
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
		bool fRing;
		CaptureOutput::Ring fLimits;
		FrameFilter fFilter;
	};

	enum StopReason {
		kStopCount,
		kStopDuration,
		kStopSignal,
		kStopDeviceEnded,
		kStopOutputFailed
	};

	bool ParseOptions(int argc, const char* const* argv, Options* options,
		int* status);
	bool ParseRing(const char* text, CaptureOutput::Ring* ring);

	int CaptureFrames(const Options& options, int stopDescriptor);
	// The steps of a capture, in their order.
	bool CheckOutput(const Options& options);
	bool FindDevice(const CaptureSession& session, const char* device,
		int32* index);
	bool OpenOutput(const Options& options, CaptureOutput* output);
	StopReason WaitForStop(const Options& options, CaptureSession* session,
		int stopDescriptor);
	int Finish(const Options& options, const char* device,
		CaptureOutput* output, const CaptureSession::Totals& totals,
		StopReason stop);

	void ReportOpenFailure(const char* device);
	void ReportKept(CaptureOutput* output,
		const CaptureSession::Totals& totals);
	void ReportLosses(const CaptureSession::Totals& totals);
	void ReportUnmatched(const Options& options,
		const CaptureSession::Totals& totals);
	void ShowProgress(uint64 frames, double rate);
	void ClearProgress();

	int fOutputDescriptor;
	Console* fConsole;
	bool fProgressShown;
};

#endif
