#include "cli/WindowCaptureInput.h"

#include "cli/Console.h"
#include "cli/InputBuffer.h"
#include "cli/PcapReader.h"
#include "cli/PcapWriter.h"
#include "cli/PcapngReader.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const uint32 kWindowLinkType = 105;


// Why the window would refuse a capture whose header reads this way, and
// what to do about it.
std::string
RefusalOf(const PcapReader& reader)
{
	if (reader.IsBigEndian() || reader.IsNanosecond()) {
		return std::string("a pcap file")
			+ (reader.IsBigEndian() ? " in big-endian byte order" : "")
			+ (reader.IsNanosecond() ? " with nanosecond time stamps" : "")
			+ "; the window opens little-endian microsecond files only";
	}
	// The field's upper bits are not part of the link type: they announce
	// an FCS.
	uint32 linkType = reader.Network() & 0xffff;
	char text[200];
	int length = snprintf(text, sizeof(text), "link type %" PRIu32, linkType);
	const char* instead = "";
	if (reader.FcsLength() > 0) {
		length += snprintf(text + length, sizeof(text) - length,
			" with a %" PRIu32 "-byte FCS after every frame",
			reader.FcsLength());
		if (linkType == kWindowLinkType)
			instead = " without one";
	} else if (reader.Network() != linkType) {
		length += snprintf(text + length, sizeof(text) - length,
			" with the upper bits of its field set (0x%08" PRIx32 ")",
			reader.Network() & ~uint32(0xffff));
		instead = " alone";
	}
	snprintf(text + length, sizeof(text) - length,
		", not 105%s (802.11 without a radio header)", instead);
	return text;
}

}


WindowCaptureInput::WindowCaptureInput(Console* console) :
	fConsole(console),
	fPath(nullptr),
	fDescriptor(-1),
	fOwnsDescriptor(false)
{
}


WindowCaptureInput::~WindowCaptureInput()
{
	fReader.reset();
	fInput.reset();
	if (fOwnsDescriptor)
		close(fDescriptor);
}


bool
WindowCaptureInput::Open(const char* path)
{
	if (strcmp(path, "-") == 0) {
		fPath = "standard input";
		fDescriptor = STDIN_FILENO;
		return Start();
	}
	fPath = path;

	// As the window opens it: a FIFO must not hang the open, and only a
	// regular file is a capture.
	fDescriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (fDescriptor < 0) {
		fConsole->Error("%s: %s", path, strerror(errno));
		return false;
	}
	fOwnsDescriptor = true;
	struct stat status;
	if (fstat(fDescriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
		fConsole->Error("%s: not a regular file", path);
		return false;
	}
	int flags = fcntl(fDescriptor, F_GETFL);
	if (flags >= 0)
		fcntl(fDescriptor, F_SETFL, flags & ~O_NONBLOCK);
	return Start();
}


bool
WindowCaptureInput::Start()
{
	fInput.reset(new InputBuffer(fDescriptor));
	if (!fInput->InitCheck()) {
		fConsole->Error("%s: %s", fPath, strerror(ENOMEM));
		return false;
	}

	const uint8* magic = fInput->Peek(4);
	if (magic != nullptr && PcapngReader::Recognizes(magic)) {
		fConsole->Error("%s: a pcapng file; the window opens pcap files "
						"only: turn it into one with 'raydrift-cli convert'",
			fPath);
		return false;
	}
	fReader.reset(
		new PcapReader(fInput.get(), PcapWriter::kLargestFrame, false));
	if (!fReader->Start()) {
		fConsole->Error("%s: %s", fPath, fReader->Error().c_str());
		return false;
	}
	if (fReader->IsBigEndian() || fReader->IsNanosecond()
		|| fReader->Network() != kWindowLinkType) {
		fConsole->Error("%s: %s; 'raydrift-cli convert' turns it into a "
						"capture the window opens",
			fPath, RefusalOf(*fReader).c_str());
		return false;
	}
	return true;
}


RecordReader::Result
WindowCaptureInput::Next(CaptureRecord* record)
{
	return fReader->Next(record);
}


bool
WindowCaptureInput::Finish(RecordReader::Result result, uint64 frames,
	const char* done)
{
	if (result == RecordReader::kError || result == RecordReader::kCutOff) {
		if (frames == 0)
			fConsole->Error("%s: %s", fPath, fReader->Error().c_str());
		else {
			fConsole->Error("%s: %s (the %s before it %s %s)", fPath,
				fReader->Error().c_str(),
				Console::Count(frames, "frame", "frames").c_str(),
				frames == 1 ? "was" : "were", done);
		}
		return false;
	}
	if (fReader->TrailingBytes() > 0) {
		fConsole->Error("%s: ignored %" PRIu32 " bytes at the end, too few "
						"for a record header",
			fPath, fReader->TrailingBytes());
	}
	return true;
}
