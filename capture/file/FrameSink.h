#ifndef RAYDRIFT_CAPTURE_FILE_FRAME_SINK_H
#define RAYDRIFT_CAPTURE_FILE_FRAME_SINK_H

#include <SupportDefs.h>

#include <string>

// Where converted frames go: a capture file, or a check in the fuzzer.
class FrameSink {
public:
	virtual ~FrameSink();

	virtual bool Write(int64 timestamp, const uint8* data, uint32 length,
		uint32 originalLength)
		= 0;
	// Why the last Write failed.
	virtual const std::string& Error() const = 0;
};

#endif
