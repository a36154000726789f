#ifndef RAYDRIFT_CAPTURE_FILE_RECORD_READER_H
#define RAYDRIFT_CAPTURE_FILE_RECORD_READER_H

#include "capture/file/CaptureRecord.h"

#include <cstdarg>
#include <string>

class InputBuffer;

// Walks the records of a capture file, one call per record.
class RecordReader {
public:
	enum Result {
		kRecord,
		kEnd,
		// The input ends inside a record, as a capture that was killed
		// leaves it; the records before it were whole.
		kCutOff,
		kError
	};

	RecordReader();
	virtual ~RecordReader();

	// A reader for the format the input begins with, pcap or pcapng, that
	// skips records longer than the input's buffer holds; NULL with error
	// set when the input is neither.
	static RecordReader* ForInput(InputBuffer* input, std::string* error);

	// Reads the file header; false with Error() set when the file is not
	// of this reader's format or is damaged.
	virtual bool Start() = 0;
	virtual Result Next(CaptureRecord* record) = 0;

	// Why Start or Next failed or the input ends early, naming the record
	// and its offset.
	const std::string& Error() const;
	// Bytes after the last complete record that do not make a record
	// header; only pcap files end this way without an error.
	uint32 TrailingBytes() const;

protected:
	Result Fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
	Result CutOff(const char* format, ...)
		__attribute__((format(printf, 2, 3)));
	Result Report(Result result, const char* format, va_list arguments);

	std::string fError;
	uint32 fTrailingBytes;
};

#endif
