/*
 * Opens a capture for reading and refuses, with an explanation, what the window would not open.
 * Open picks the descriptor, Start builds the InputBuffer and the PcapReader on it and checks the
 * header, Next hands on records, and Finish turns the last result into a message and a verdict.
 * Messages go to the Console from here, so callers need only choose an exit status.
 */
#include "cli/WindowCaptureInput.h"

#include "capture/CaptureFilePolicy.h"
#include "capture/file/InputBuffer.h"
#include "capture/file/InputFile.h"
#include "capture/file/PcapReader.h"
#include "capture/file/PcapngReader.h"
#include "cli/Console.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Why the window refuses a capture whose header reads this way, and what
// to do about it.
std::string
RefusalOf(const PcapFormat::FileHeader& header)
{
	if (header.fBigEndian || header.fNanosecond) {
		return std::string("a pcap file")
			+ (header.fBigEndian ? " in big-endian byte order" : "")
			+ (header.fNanosecond ? " with nanosecond time stamps" : "")
			+ "; the window opens little-endian microsecond files only";
	}
	// The field's upper bits are not part of the link type: they announce
	// an FCS.
	uint32 linkType = PcapFormat::LinkType(header.fNetwork);
	uint32 fcsLength = PcapFormat::FcsLength(header.fNetwork);
	char text[200];
	int length = snprintf(text, sizeof(text), "link type %" PRIu32, linkType);
	const char* instead = "";
	if (fcsLength > 0) {
		length += snprintf(text + length, sizeof(text) - length,
			" with a %" PRIu32 "-byte FCS after every frame", fcsLength);
		// Link type 105 with an FCS would otherwise read as "link type 105, not 105"; the added
		// words name the real difference.
		if (linkType == PcapFormat::kLinkIeee80211)
			instead = " without one";
	} else if (header.fNetwork != linkType) {
		// With a field of 0x00010069 and no FCS, the text names link type 105 and upper bits
		// 0x00010000.
		length += snprintf(text + length, sizeof(text) - length,
			" with the upper bits of its field set (0x%08" PRIx32 ")",
			header.fNetwork & ~uint32(0xffff));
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
	// The reader holds a pointer to the buffer, and the buffer was made on the descriptor, so they
	// go in that order, the descriptor last.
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
		// fOwnsDescriptor stays false, so the destructor leaves standard input open.
		fDescriptor = STDIN_FILENO;
		return Start();
	}
	// Only the pointer is kept, so path has to outlive this object.
	fPath = path;

	int64 size;
	std::string reason;
	if (!InputFile::Open(path, &fDescriptor, &size, &reason)) {
		fConsole->Error("%s: %s", path, reason.c_str());
		return false;
	}
	fOwnsDescriptor = true;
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

	// Peek leaves the four bytes in place for PcapReader. When it returns null, the pcapng test is
	// skipped and the reader's Start gives the verdict.
	const uint8* magic = fInput->Peek(4);
	if (magic != nullptr && PcapngReader::Recognizes(magic)) {
		fConsole->Error("%s: a pcapng file; the window opens pcap files "
						"only: turn it into one with 'raydrift-cli convert'",
			fPath);
		return false;
	}
	fReader.reset(
		new PcapReader(fInput.get(), CaptureFilePolicy::kLargestRecord, false));
	if (!fReader->Start()) {
		fConsole->Error("%s: %s", fPath, fReader->Error().c_str());
		return false;
	}
	if (!CaptureFilePolicy::Opens(fReader->Header())) {
		fConsole->Error("%s: %s; 'raydrift-cli convert' turns it into a "
						"capture the window opens",
			fPath, RefusalOf(fReader->Header()).c_str());
		return false;
	}
	return true;
}


RecordReader::Result
WindowCaptureInput::Next(CaptureRecord* record)
{
	// Call this only after Open returned true, since fReader is empty before that.
	return fReader->Next(record);
}


bool
WindowCaptureInput::Finish(RecordReader::Result result, uint64 frames,
	const char* before)
{
	if (result == RecordReader::kError || result == RecordReader::kCutOff) {
		if (frames == 0)
			fConsole->Error("%s: %s", fPath, fReader->Error().c_str());
		else {
			fConsole->Error("%s: %s (%s)", fPath, fReader->Error().c_str(),
				before);
		}
		return false;
	}
	// Leftover bytes are worth a message but are no failure, so the result stays true.
	if (fReader->TrailingBytes() > 0) {
		fConsole->Error("%s: ignored %" PRIu32 " bytes at the end, too few "
						"for a record header",
			fPath, fReader->TrailingBytes());
	}
	return true;
}
