#include "cli/CaptureCommand.h"

#include "capture/file/AtomicFile.h"
#include "cli/CaptureLooper.h"
#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/FilterOption.h"
#include "cli/StopSignals.h"

#include <OS.h>
#include <WirelessDrivers.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

enum {
	kHelp,
	kWrite,
	kCount,
	kDuration,
	kRing,
	kFilter
};

const CommandLine::Option kOptions[] = {
	{kHelp, 'h', "help", false},
	{kWrite, 'w', "write", true},
	{kCount, 'c', "count", true},
	{kDuration, 'a', "duration", true},
	{kRing, 'b', "ring-buffer", true},
	FilterOption::Entry(kFilter),
};

const char kUsage[]
	= "Usage: raydrift-cli capture DEVICE -w FILE [-c COUNT] [-a SECONDS]\n"
	  "                            [-b size:MB,files:N,duration:S] [-f EXPR]\n"
	  "\n"
	  "Captures 802.11 frames from DEVICE (a name 'raydrift-cli devices'\n"
	  "lists, such as rt25xx/0) into FILE, a pcap file with link type 105\n"
	  "that the window opens. The capture stops after COUNT frames, after\n"
	  "SECONDS, or on SIGINT (Ctrl+C), SIGTERM or SIGHUP. The frames go to a\n"
	  "new file beside FILE as they arrive, reach the disk about once a\n"
	  "second, and replace FILE when the capture ends. A capture that is\n"
	  "killed leaves that file (.FILE.XXXXXXXXXX) with its frames; 'raydrift-cli\n"
	  "convert' turns it into a whole capture.\n"
	  "\n"
	  "  -w, --write FILE        the capture file to write (required)\n"
	  "  -c, --count COUNT       stop after COUNT frames\n"
	  "  -a, --duration SECONDS  stop after SECONDS (a decimal number)\n"
	  "  -b, --ring-buffer RING  write numbered files named after FILE\n"
	  "                          (FILE_00001_YYYYMMDDhhmmss.pcap, ...), the next\n"
	  "                          one after size:MB megabytes or duration:S\n"
	  "                          seconds, keeping the last files:N; keys go\n"
	  "                          in one -b joined by commas, or in several\n"
	  "  -f, --filter EXPR       keep only the frames the capture-filter\n"
	  "                          expression EXPR matches, such as 'wlan type\n"
	  "                          data' (see pcap-filter(7)); COUNT counts them\n"
	  "\n"
	  "At the end it reports on standard error the frames captured, the\n"
	  "frames the message queue refused, the frames the driver dropped and,\n"
	  "with -f, the frames the filter left out; on a terminal it shows the\n"
	  "frames and frames per second while it runs.\n";

const char kDevicePrefix[] = "/dev/net/";
// Device builds the path in a buffer of this size.
const size_t kDevicePathSize = 256;
const bigtime_t kProgressInterval = 250000;
// How often the output is given the chance to put frames on the disk and
// switch files when no frame arrives to do it, well inside its second.
const bigtime_t kTickInterval = 500000;
const int kRateSamples = 4;
const double kLongestDuration = 1e18;
const uint64 kMegabyte = 1000000;
const size_t kLeftoversNamed = 3;


// Frames per second over the last second or so.
class RateMeter {
public:
	explicit RateMeter(bigtime_t start) :
		fSample(0)
	{
		for (int i = 0; i < kRateSamples; i++) {
			fTimes[i] = start;
			fCounts[i] = 0;
		}
	}

	double Sample(bigtime_t now, uint64 frames)
	{
		int oldest = (fSample + 1) % kRateSamples;
		double span = (now - fTimes[oldest]) / 1e6;
		double rate = span > 0 ? (frames - fCounts[oldest]) / span : 0;
		fSample = oldest;
		fTimes[fSample] = now;
		fCounts[fSample] = frames;
		return rate;
	}

private:
	bigtime_t fTimes[kRateSamples];
	uint64 fCounts[kRateSamples];
	int fSample;
};


// Whether a capture could be written at path, checked before capturing so
// an hour of frames is not collected for a file that cannot be written. A
// symbolic link is followed as the writer follows it: what counts is the
// file it names. A ring's files are new names beside path.
bool
CheckTarget(const char* path, bool ring, std::string* reason)
{
	std::string target = path;
	if (!ring && !AtomicFile::ResolveTarget(path, &target)) {
		*reason = std::string("cannot follow the link: ") + strerror(errno);
		return false;
	}
	struct stat status;
	if (!ring && stat(target.c_str(), &status) == 0) {
		if (S_ISDIR(status.st_mode)) {
			*reason = "is a directory";
			return false;
		}
		if (!S_ISREG(status.st_mode)) {
			*reason = "not a regular file";
			return false;
		}
		if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
			*reason = strerror(errno);
			return false;
		}
	} else if (!ring && errno != ENOENT) {
		*reason = strerror(errno);
		return false;
	}

	size_t slash = target.rfind('/');
	if (ring && slash + 1 == target.size()) {
		*reason = "is a directory; -b numbers the files after a file name";
		return false;
	}
	std::string directory = slash == std::string::npos ? "."
		: slash == 0                                   ? "/"
					 : target.substr(0, slash);
	if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
		*reason = std::string("cannot create files in ") + directory + ": "
			+ strerror(errno);
		return false;
	}
	return true;
}


// "air.pcap", or "3 files, air_00004_....pcap to air_00006_....pcap (3
// older ones deleted)".
std::string
FilesText(const CaptureOutput& output)
{
	const std::deque<std::string>& files = output.Files();
	if (files.empty())
		return "no file";
	std::string text = files.size() == 1 ? files.front()
										 : std::to_string(files.size())
			+ " files, " + files.front() + " to " + files.back();
	if (output.CountDeleted() > 0) {
		text += " (" + std::to_string(output.CountDeleted()) + " older "
			+ (output.CountDeleted() == 1 ? "one" : "ones") + " deleted)";
	}
	return text;
}


std::string
LossText(const CaptureSession::Totals& totals)
{
	std::string text = std::to_string(totals.fRefused)
		+ " refused by the message queue";
	if (totals.fDroppedKnown)
		return text + ", " + std::to_string(totals.fDropped)
			+ " dropped by the driver";
	return text + "; the driver does not count the frames it drops";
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
	if (!FilterOption::Compile(line, kFilter, "capture", fConsole,
			&options->fFilter))
		return false;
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

	options->fLimits = {0, 0, 0};
	std::vector<const char*> rings = line.Values(kRing);
	options->fRing = !rings.empty();
	for (const char* ring : rings) {
		if (!ParseRing(ring, &options->fLimits))
			return false;
	}
	if (options->fRing && options->fLimits.fFileSize == 0
		&& options->fLimits.fFileDuration == 0) {
		fConsole->Usage("capture: -b needs size:MB or duration:S to say when "
						"a file ends");
		return false;
	}
	return true;
}


bool
CaptureCommand::ParseRing(const char* text, CaptureOutput::Ring* ring)
{
	std::string all = text;
	for (size_t start = 0; start <= all.size();) {
		size_t comma = all.find(',', start);
		if (comma == std::string::npos)
			comma = all.size();
		std::string item = all.substr(start, comma - start);
		start = comma + 1;

		size_t colon = item.find(':');
		std::string key = item.substr(0, colon);
		const char* value = colon == std::string::npos
			? nullptr
			: item.c_str() + colon + 1;
		uint64 number = 0;
		double seconds = 0;
		if (key == "size" && CommandLine::ParseCount(value, &number)
			&& number <= UINT64_MAX / kMegabyte)
			ring->fFileSize = number * kMegabyte;
		else if (key == "files" && CommandLine::ParseCount(value, &number)
			&& number <= UINT32_MAX)
			ring->fFiles = static_cast<uint32>(number);
		else if (key == "duration" && CommandLine::ParseSeconds(value, &seconds)
			&& seconds * 1e6 < kLongestDuration) {
			bigtime_t micros = static_cast<bigtime_t>(seconds * 1e6);
			ring->fFileDuration = micros > 0 ? micros : 1;
		} else {
			fConsole->Usage("capture: -b takes size:MB, files:N and "
							"duration:S (whole megabytes and files from 1 "
							"up, seconds greater than 0), not '%s'",
				item.c_str());
			return false;
		}
	}
	return true;
}


int
CaptureCommand::CaptureFrames(const Options& options, int stopDescriptor)
{
	const char* device = options.fDevice;
	if (strncmp(device, kDevicePrefix, strlen(kDevicePrefix)) == 0)
		device += strlen(kDevicePrefix);

	if (!CheckOutput(options))
		return kExitFailure;
	// The session holds the output while its looper runs: made after it,
	// ended before it.
	CaptureOutput output;
	CaptureSession session(options.fCount,
		options.fFilter.IsSet() ? &options.fFilter : nullptr, &output);
	if (!session.InitCheck()) {
		fConsole->Error("cannot capture: %s", strerror(errno));
		return kExitFailure;
	}
	int32 index;
	if (!FindDevice(session, device, &index) || !OpenOutput(options, &output))
		return kExitFailure;
	if (!session.Start(index)) {
		session.End();
		ReportOpenFailure(device);
		return kExitFailure;
	}

	StopReason stop = WaitForStop(options, &session, stopDescriptor);
	CaptureSession::Totals totals = session.End();
	ClearProgress();
	return Finish(options, device, &output, totals, stop);
}


bool
CaptureCommand::CheckOutput(const Options& options)
{
	std::string reason;
	if (CheckTarget(options.fPath, options.fRing, &reason))
		return true;
	fConsole->Error("%s: %s", options.fPath, reason.c_str());
	return false;
}


bool
CaptureCommand::FindDevice(const CaptureSession& session, const char* device,
	int32* index)
{
	*index = -1;
	std::string known;
	for (int32 i = 0; const char* name = session.DeviceAt(i); i++) {
		if (strcmp(name, device) == 0 && *index < 0)
			*index = i;
		known += (i == 0 ? "" : ", ") + std::string(name);
	}
	if (*index >= 0)
		return true;
	if (known.empty()) {
		fConsole->Error("%s: no such capture device (none was found under "
						"/dev/net)",
			device);
	} else {
		fConsole->Error("%s: no such capture device (there are: %s)", device,
			known.c_str());
	}
	return false;
}


bool
CaptureCommand::OpenOutput(const Options& options, CaptureOutput* output)
{
	// Nothing removes what a killed capture left; the user hears of it.
	std::vector<std::string> leftovers
		= CaptureOutput::FindLeftovers(options.fPath, options.fRing);
	for (size_t i = 0; i < leftovers.size() && i < kLeftoversNamed; i++) {
		fConsole->Error("note: %s was left by a capture or conversion that "
						"did not finish and holds its frames (see RECOVERY "
						"in raydrift-cli(1))",
			leftovers[i].c_str());
	}
	if (leftovers.size() > kLeftoversNamed) {
		fConsole->Error("note: and %zu more such files",
			leftovers.size() - kLeftoversNamed);
	}

	if (output->Open(options.fPath, options.fRing ? &options.fLimits : nullptr,
			system_time()))
		return true;
	fConsole->Error("%s", output->Error().c_str());
	return false;
}


CaptureCommand::StopReason
CaptureCommand::WaitForStop(const Options& options, CaptureSession* session,
	int stopDescriptor)
{
	bigtime_t start = system_time();
	// A duration beyond any capture's life is no deadline at all.
	double micros = options.fSeconds * 1000000;
	bigtime_t deadline = micros > 0 && micros < kLongestDuration
		? start + static_cast<bigtime_t>(micros)
		: -1;
	bool progress = fConsole->IsTerminal();
	RateMeter meter(start);
	bigtime_t nextProgress = start + kProgressInterval;
	bigtime_t nextTick = start;

	while (true) {
		bigtime_t now = system_time();
		if (deadline >= 0 && now >= deadline)
			return kStopDuration;
		if (now >= nextTick) {
			bigtime_t due;
			if (!session->Tick(now, &due))
				return kStopOutputFailed;
			// Frames handled in between may bring it closer; it is no
			// further off than the interval.
			nextTick = now + kTickInterval;
			if (due > now && due < nextTick)
				nextTick = due;
		}
		if (progress && now >= nextProgress) {
			uint64 frames = session->CountCaptured();
			ShowProgress(frames, meter.Sample(now, frames));
			nextProgress = now + kProgressInterval;
		}

		bigtime_t wake = nextTick;
		if (progress && nextProgress < wake)
			wake = nextProgress;
		if (deadline >= 0 && deadline < wake)
			wake = deadline;
		int timeout = wake > now ? static_cast<int>((wake - now + 999) / 1000)
								 : 0;
		pollfd descriptors[2] = {
			{stopDescriptor, POLLIN, 0},
			{session->WakeDescriptor(), POLLIN, 0},
		};
		int ready = poll(descriptors, 2, timeout);
		if (ready < 0 && errno != EINTR)
			return kStopSignal;
		if (ready <= 0)
			continue;
		if ((descriptors[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
			return kStopSignal;
		if ((descriptors[1].revents & POLLIN) != 0) {
			switch (session->ReadWake()) {
				case CaptureLooper::kCountReached:
					return kStopCount;
				case CaptureLooper::kOutputFailed:
					return kStopOutputFailed;
				case CaptureSession::kReaderEnded:
					return kStopDeviceEnded;
				default:
					break;
			}
		}
	}
}


int
CaptureCommand::Finish(const Options& options, const char* device,
	CaptureOutput* output, const CaptureSession::Totals& totals,
	StopReason stop)
{
	if (stop == kStopOutputFailed || !output->Finish()) {
		fConsole->Error("%s; the capture ended there", output->Error().c_str());
		fConsole->Error("%s captured from %s; %s",
			Console::Count(totals.fCaptured, "frame", "frames").c_str(), device,
			LossText(totals).c_str());
		if (!output->Files().empty()) {
			fConsole->Error("complete before it: %s",
				FilesText(*output).c_str());
		}
		ReportUnmatched(options, totals);
		ReportKept(output, totals);
		ReportLosses(totals);
		return kExitFailure;
	}

	fConsole->Error("%s captured from %s into %s; %s",
		Console::Count(totals.fCaptured, "frame", "frames").c_str(), device,
		output->IsRing() ? FilesText(*output).c_str() : options.fPath,
		LossText(totals).c_str());
	ReportUnmatched(options, totals);
	ReportLosses(totals);
	if (totals.fLost > 0) {
		fConsole->Error("%s lost for want of memory",
			Console::Count(totals.fLost, "frame", "frames").c_str());
	}
	if (stop == kStopDeviceEnded) {
		fConsole->Error("%s: the device stopped delivering frames (a read "
						"failed); the capture ended there",
			device);
		return kExitFailure;
	}
	return totals.fLost > 0 ? kExitFailure : kExitSuccess;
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


void
CaptureCommand::ReportKept(CaptureOutput* output,
	const CaptureSession::Totals& totals)
{
	std::string kept;
	uint64 inFile = 0;
	uint64 lost = 0;
	bool keptFile = output->Keep(&kept, &inFile, &lost);
	lost += totals.fUnwritten;
	std::string lostText = Console::Count(lost, "frame was", "frames were")
		+ " lost with the failed write";
	if (!keptFile) {
		if (lost > 0)
			fConsole->Error("%s", lostText.c_str());
		return;
	}
	fConsole->Error("the %s that reached the disk %s in %s, a capture of its "
					"own: rename it to keep %s%s%s",
		Console::Count(inFile, "frame", "frames").c_str(),
		inFile == 1 ? "is" : "are", kept.c_str(), inFile == 1 ? "it" : "them",
		lost > 0 ? "; " : "", lost > 0 ? lostText.c_str() : "");
}


void
CaptureCommand::ReportLosses(const CaptureSession::Totals& totals)
{
	// Frames a failed write lost are told with the file that kept the rest.
	uint64 refused = totals.fRefused > 0 ? totals.fRefused : 0;
	uint64 lost = refused + totals.fDropped + totals.fLost;
	if (lost == 0)
		return;
	uint64 seen = lost + totals.fCaptured + totals.fUnmatched;
	fConsole->Error("%" PRIu64 " of %s lost (%.1f %%)", lost,
		Console::Count(seen, "frame", "frames").c_str(), 100.0 * lost / seen);
}


void
CaptureCommand::ReportUnmatched(const Options& options,
	const CaptureSession::Totals& totals)
{
	if (!options.fFilter.IsSet())
		return;
	fConsole->Error("%s did not match the filter '%s' and %s left out",
		Console::Count(totals.fUnmatched, "frame", "frames").c_str(),
		options.fFilter.Expression().c_str(),
		totals.fUnmatched == 1 ? "was" : "were");
}
