#include "cli/CaptureCommand.h"

#include "capture/Capture.h"
#include "capture/Device.h"
#include "cli/CaptureLooper.h"
#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/StopSignals.h"

#include <OS.h>
#include <String.h>
#include <WirelessDrivers.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

enum {
	kHelp,
	kWrite,
	kCount,
	kDuration
};

const CommandLine::Option kOptions[] = {
	{kHelp, 'h', "help", false},
	{kWrite, 'w', "write", true},
	{kCount, 'c', "count", true},
	{kDuration, 'a', "duration", true},
};

const char kUsage[]
	= "Usage: raydrift-cli capture DEVICE -w FILE [-c COUNT] [-a SECONDS]\n"
	  "\n"
	  "Captures 802.11 frames from DEVICE (a name 'raydrift-cli devices'\n"
	  "lists, such as rt25xx/0) into FILE, a pcap file with link type 105\n"
	  "that the window opens. The capture stops after COUNT frames, after\n"
	  "SECONDS, or on SIGINT (Ctrl+C) or SIGTERM; FILE is written completely\n"
	  "in every case, and replaces an existing file only once it is whole.\n"
	  "\n"
	  "  -w, --write FILE        the capture file to write (required)\n"
	  "  -c, --count COUNT       stop after COUNT frames\n"
	  "  -a, --duration SECONDS  stop after SECONDS (a decimal number)\n"
	  "\n"
	  "At the end it reports on standard error the frames captured and the\n"
	  "frames the message queue refused; on a terminal it shows the frames\n"
	  "and frames per second while it runs.\n";

const char kDevicePrefix[] = "/dev/net/";
// Device builds the path in a buffer of this size.
const size_t kDevicePathSize = 256;
const bigtime_t kProgressInterval = 250000;
const int kRateSamples = 4;
const bigtime_t kDrainRetry = 1000;
const double kLongestDuration = 1e18;
const bigtime_t kLongestWait = 60000000;


bigtime_t
Now()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return static_cast<bigtime_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}


// Whether a capture could be saved at path, checked before capturing so an
// hour of frames is not collected for a file that cannot be written.
bool
CheckTarget(const char* path, std::string* reason)
{
	struct stat status;
	if (stat(path, &status) == 0) {
		if (S_ISDIR(status.st_mode)) {
			*reason = "is a directory";
			return false;
		}
		if (!S_ISREG(status.st_mode)) {
			*reason = "not a regular file";
			return false;
		}
		if (access(path, W_OK) != 0) {
			*reason = strerror(errno);
			return false;
		}
	} else if (errno != ENOENT) {
		*reason = strerror(errno);
		return false;
	}

	std::string directory = path;
	size_t slash = directory.rfind('/');
	directory = slash == std::string::npos ? "."
		: slash == 0                       ? "/"
										   : directory.substr(0, slash);
	if (access(directory.c_str(), W_OK | X_OK) != 0) {
		*reason = std::string("cannot create files in ") + directory + ": "
			+ strerror(errno);
		return false;
	}
	return true;
}


// Written to the wake descriptor beside the looper's own reasons.
const char kReaderEnded = 'e';


struct Watch {
	thread_id fReader;
	int fWakeDescriptor;
};


// The window is never told when the reader ends on a failing read; a
// command that waits for a count must be, or it would wait forever.
int32
WatchReader(void* data)
{
	Watch* watch = static_cast<Watch*>(data);
	status_t exitValue;
	wait_for_thread(watch->fReader, &exitValue);
	char reason = kReaderEnded;
	ssize_t written;
	do {
		written = write(watch->fWakeDescriptor, &reason, 1);
	} while (written < 0 && errno == EINTR);
	return 0;
}

}


CaptureCommand::CaptureCommand(int outputDescriptor, Console* console) :
	fOutputDescriptor(outputDescriptor),
	fConsole(console),
	fProgressShown(false)
{
}


int
CaptureCommand::Run(int argc, const char* const* argv)
{
	Options options;
	int status;
	if (!ParseOptions(argc, argv, &options, &status))
		return status;
	// Before the first thread exists, so every thread inherits the mask.
	StopSignals signals;
	return CaptureFrames(options, signals.Descriptor());
}


int
CaptureCommand::Run(int argc, const char* const* argv, int stopDescriptor)
{
	Options options;
	int status;
	if (!ParseOptions(argc, argv, &options, &status))
		return status;
	return CaptureFrames(options, stopDescriptor);
}


void
CaptureCommand::PrintUsage(int descriptor)
{
	Console(descriptor).Raw(kUsage);
}


bool
CaptureCommand::ParseOptions(int argc, const char* const* argv,
	Options* options, int* status)
{
	CommandLine line(kOptions, std::size(kOptions));
	std::string error;
	if (!line.Parse(argc, argv, &error)) {
		fConsole->Usage("capture: %s", error.c_str());
		*status = kExitUsage;
		return false;
	}
	if (line.Has(kHelp)) {
		PrintUsage(fOutputDescriptor);
		*status = kExitSuccess;
		return false;
	}

	*status = kExitUsage;
	if (line.Operands().size() != 1) {
		fConsole->Usage(line.Operands().empty() ? "capture: no DEVICE given"
												: "capture: one DEVICE only");
		return false;
	}
	options->fDevice = line.Operands()[0];
	options->fPath = line.Value(kWrite);
	if (options->fPath == nullptr) {
		fConsole->Usage("capture: no capture file given (-w FILE)");
		return false;
	}
	if (strcmp(options->fPath, "-") == 0 || options->fPath[0] == '\0') {
		fConsole->Usage("capture: -w needs a file name; the capture is "
						"saved atomically, which standard output cannot be");
		return false;
	}
	options->fCount = 0;
	if (line.Has(kCount)
		&& !CommandLine::ParseCount(line.Value(kCount), &options->fCount)) {
		fConsole->Usage("capture: -c needs a whole number of frames from 1 "
						"up, not '%s'",
			line.Value(kCount));
		return false;
	}
	options->fSeconds = 0;
	if (line.Has(kDuration)
		&& !CommandLine::ParseSeconds(line.Value(kDuration),
			&options->fSeconds)) {
		fConsole->Usage("capture: -a needs a number of seconds greater than "
						"0, not '%s'",
			line.Value(kDuration));
		return false;
	}
	return true;
}


int
CaptureCommand::CaptureFrames(const Options& options, int stopDescriptor)
{
	const char* device = options.fDevice;
	if (strncmp(device, kDevicePrefix, strlen(kDevicePrefix)) == 0)
		device += strlen(kDevicePrefix);

	std::string reason;
	if (!CheckTarget(options.fPath, &reason)) {
		fConsole->Error("%s: %s", options.fPath, reason.c_str());
		return kExitFailure;
	}

	int wake[2];
	if (pipe2(wake, O_CLOEXEC) != 0) {
		fConsole->Error("cannot capture: %s", strerror(errno));
		return kExitFailure;
	}

	CaptureLooper* looper = new CaptureLooper(options.fCount, wake[1]);
	Capture* capture = new Capture(looper);
	looper->SetCapture(capture);

	int32 index = -1;
	std::string known;
	for (int32 i = 0; BString* name = capture->GetDevice(i); i++) {
		if (strcmp(name->String(), device) == 0)
			index = i;
		known += (i == 0 ? "" : ", ") + std::string(name->String());
	}
	if (index < 0) {
		if (known.empty()) {
			fConsole->Error("%s: no such capture device (none was found "
							"under /dev/net)",
				device);
		} else {
			fConsole->Error("%s: no such capture device (there are: %s)",
				device, known.c_str());
		}
		delete looper;
		delete capture;
		close(wake[0]);
		close(wake[1]);
		return kExitFailure;
	}
	capture->fDeviceIndex = index;
	looper->Run();

	Device* reader = new Device(capture);
	bool opened = reader->Open();
	thread_id watcher = -1;
	Watch watch = {reader->fThread, wake[1]};
	if (opened) {
		watcher = spawn_thread(WatchReader, "capture watch", B_NORMAL_PRIORITY,
			&watch);
		if (watcher >= 0)
			resume_thread(watcher);
	} else {
		delete reader;
		reader = nullptr;
		ReportOpenFailure(device);
	}

	StopReason stop = kStopSignal;
	bigtime_t start = Now();
	// A duration beyond any capture's life is no deadline at all.
	double micros = options.fSeconds * 1000000;
	bigtime_t deadline = micros > 0 && micros < kLongestDuration
		? start + static_cast<bigtime_t>(micros)
		: -1;
	bigtime_t sampleTimes[kRateSamples];
	uint64 sampleCounts[kRateSamples];
	for (int i = 0; i < kRateSamples; i++) {
		sampleTimes[i] = start;
		sampleCounts[i] = 0;
	}
	int sample = 0;
	bigtime_t nextProgress = start + kProgressInterval;
	bool progress = fConsole->IsTerminal();

	while (opened) {
		bigtime_t now = Now();
		if (deadline >= 0 && now >= deadline) {
			stop = kStopDuration;
			break;
		}
		if (progress && now >= nextProgress) {
			// Frames per second over the last second or so.
			uint64 frames = looper->CountCaptured();
			int oldest = (sample + 1) % kRateSamples;
			double span = (now - sampleTimes[oldest]) / 1e6;
			double rate = span > 0 ? (frames - sampleCounts[oldest]) / span : 0;
			sample = oldest;
			sampleTimes[sample] = now;
			sampleCounts[sample] = frames;
			ShowProgress(frames, rate);
			nextProgress = now + kProgressInterval;
		}

		bigtime_t wait = -1;
		if (deadline >= 0)
			wait = deadline - now;
		if (progress && (wait < 0 || nextProgress - now < wait))
			wait = nextProgress - now;
		if (wait < 0 || wait > kLongestWait)
			wait = kLongestWait;
		int timeout = static_cast<int>((wait + 999) / 1000);

		pollfd descriptors[2] = {
			{stopDescriptor, POLLIN, 0},
			{wake[0], POLLIN, 0},
		};
		int ready = poll(descriptors, 2, timeout);
		if (ready < 0 && errno != EINTR) {
			stop = kStopSignal;
			break;
		}
		if (ready <= 0)
			continue;
		if ((descriptors[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
			stop = kStopSignal;
			break;
		}
		if ((descriptors[1].revents & POLLIN) != 0) {
			char wakeReason;
			if (read(wake[0], &wakeReason, 1) == 1) {
				if (wakeReason == CaptureLooper::kCountReached) {
					stop = kStopCount;
					break;
				}
				if (wakeReason == kReaderEnded) {
					stop = kStopDeviceEnded;
					break;
				}
			}
		}
	}

	// No post after this: the reader is closed and has ended.
	delete reader;
	if (watcher >= 0) {
		status_t exitValue;
		wait_for_thread(watcher, &exitValue);
	}

	// Frames still queued were captured too: let the looper take them
	// before the file is written.
	int64 drainRefusals = 0;
	while (looper->PostMessage(CaptureLooper::kDrain) != B_OK) {
		drainRefusals++;
		snooze(kDrainRetry);
	}
	while (true) {
		char wakeReason;
		ssize_t count = read(wake[0], &wakeReason, 1);
		if (count < 0 && errno == EINTR)
			continue;
		if (count != 1 || wakeReason == CaptureLooper::kDrained)
			break;
	}
	uint64 frames = looper->CountCaptured();
	uint64 lost = looper->CountLost();
	int64 refused = looper->CountDroppedMessages() - drainRefusals;
	looper->Lock();
	looper->Quit();
	close(wake[0]);
	close(wake[1]);
	ClearProgress();

	if (!opened) {
		delete capture;
		return kExitFailure;
	}

	errno = 0;
	bool saved = capture->SavePackets(options.fPath);
	int saveError = errno;
	delete capture;

	if (!saved) {
		fConsole->Error("%s: cannot write the capture%s%s; %s lost",
			options.fPath, saveError != 0 ? ": " : "",
			saveError != 0 ? strerror(saveError) : "",
			Console::Count(frames, "frame was", "frames were").c_str());
		return kExitFailure;
	}

	fConsole->Error("%s captured from %s into %s; %" PRId64 " refused by "
					"the message queue",
		Console::Count(frames, "frame", "frames").c_str(), device,
		options.fPath, refused);
	if (lost > 0) {
		fConsole->Error("%s lost for want of memory",
			Console::Count(lost, "frame", "frames").c_str());
	}
	if (stop == kStopDeviceEnded) {
		fConsole->Error("%s: the device stopped delivering frames (a read "
						"failed); the capture ended there",
			device);
		return kExitFailure;
	}
	return lost > 0 ? kExitFailure : kExitSuccess;
}


void
CaptureCommand::ReportOpenFailure(const char* device)
{
	// Device::Open says only that it failed; asking the device again the
	// same way tells the user why.
	std::string path = std::string(kDevicePrefix) + device;
	if (path.size() >= kDevicePathSize) {
		fConsole->Error("%s: the device name is too long to open", device);
		return;
	}
	int descriptor = open(path.c_str(), O_RDONLY);
	if (descriptor < 0) {
		fConsole->Error("%s: cannot open %s: %s", device, path.c_str(),
			strerror(errno));
		return;
	}
	int32 ready = 0;
	int result = ioctl(descriptor, B_CAPTURE_READY_REQUEST, &ready);
	int error = errno;
	close(descriptor);
	if (result < 0) {
		fConsole->Error("%s: the driver refused the capture request: %s",
			device, strerror(error));
	} else if (ready != 1) {
		fConsole->Error("%s: the device is not ready to capture (its driver "
						"answered %" PRId32
						" to the capture request; a monitor-mode "
						"interface must be up)",
			device, ready);
	} else {
		fConsole->Error("%s: the device could not be opened for capture",
			device);
	}
}


void
CaptureCommand::ShowProgress(uint64 frames, double rate)
{
	char text[128];
	snprintf(text, sizeof(text), "\r%" PRIu64 " frames, %.0f frames/s\033[K",
		frames, rate);
	fConsole->Raw(text);
	fProgressShown = true;
}


void
CaptureCommand::ClearProgress()
{
	if (fProgressShown)
		fConsole->Raw("\r\033[K");
	fProgressShown = false;
}
