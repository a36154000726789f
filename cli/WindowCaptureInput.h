#ifndef RAYDRIFT_CLI_WINDOW_CAPTURE_INPUT_H
#define RAYDRIFT_CLI_WINDOW_CAPTURE_INPUT_H

#include "capture/file/CaptureRecord.h"
#include "capture/file/RecordReader.h"

#include <SupportDefs.h>

#include <memory>

class Console;
class InputBuffer;
class PcapReader;

// A capture as the window opens it, for print and show: a pcap file or
// standard input ("-"), little-endian with microsecond stamps and link type
// 105, streamed record by record through the fixed input buffer. Anything
// else is refused with the reason and a pointer to convert.
class WindowCaptureInput {
public:
	explicit WindowCaptureInput(Console* console);
	~WindowCaptureInput();

	// Opens and checks the file's header; false, having said why.
	bool Open(const char* path);
	RecordReader::Result Next(CaptureRecord* record);
	// After the last Next: says how the input ended when that is worth
	// saying (a damaged record, bytes too few for a record); with frames
	// before a damaged record, before says what became of them ("the 2
	// frames before it were printed"). False when the command failed.
	bool Finish(RecordReader::Result result, uint64 frames, const char* before);

	// The input as messages name it.
	const char* Path() const
	{
		return fPath;
	}

private:
	WindowCaptureInput(const WindowCaptureInput&) = delete;
	WindowCaptureInput& operator=(const WindowCaptureInput&) = delete;

	bool Start();

	Console* fConsole;
	const char* fPath;
	int fDescriptor;
	bool fOwnsDescriptor;
	std::unique_ptr<InputBuffer> fInput;
	std::unique_ptr<PcapReader> fReader;
};

#endif
