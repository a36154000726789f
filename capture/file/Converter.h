#ifndef RAYDRIFT_CAPTURE_FILE_CONVERTER_H
#define RAYDRIFT_CAPTURE_FILE_CONVERTER_H

#include <SupportDefs.h>

#include <map>
#include <string>

class CaptureProgress;
class FrameSink;
class InputBuffer;

// Reads a pcap or pcapng capture of any byte order and resolution and
// hands each 802.11 frame in it, bare and stamped in microseconds, to a
// sink. Frames of other link types and frames too long for the capture
// store are counted, not written. raydrift-cli's convert and the window's
// Import... both read through it.
class Converter {
public:
	struct Counts {
		uint64 fWritten;
		uint64 fTooLong;
		uint64 fUnstamped;
		// Skipped frames by link type.
		std::map<uint32, uint64> fOtherLinkTypes;
	};

	// A readable stopDescriptor (a signal arrived) ends the run; -1 for
	// none.
	Converter(InputBuffer* input, FrameSink* sink, int stopDescriptor = -1);

	// Told the bytes read of total every few thousand records; false from
	// it ends the run as a stop does. NULL, the default, is told nothing.
	void SetProgress(CaptureProgress* progress, int64 total);

	// False on malformed input, a failed write or a stop; Error() says
	// which, naming the record. Input that ends inside a record is not
	// malformed: its frames before it are converted, and EndsEarly()
	// tells, with Error() naming the record.
	bool Run();

	const Counts& GetCounts() const;
	const std::string& Error() const;
	bool Interrupted() const;
	// True when the failure was the sink's, not the input's.
	bool OutputFailed() const;
	bool EndsEarly() const;
	// Bytes after the last record of a pcap file that make no record.
	uint32 TrailingBytes() const;

private:
	bool StopRequested() const;
	bool Progressed();

	InputBuffer* fInput;
	FrameSink* fSink;
	int fStopDescriptor;
	CaptureProgress* fProgress;
	int64 fTotal;
	uint64 fReported;
	uint64 fSinceReport;
	Counts fCounts;
	std::string fError;
	bool fInterrupted;
	bool fOutputFailed;
	bool fEndsEarly;
	uint32 fTrailingBytes;
};

#endif
