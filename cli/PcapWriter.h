#ifndef RAYDRIFT_CLI_PCAP_WRITER_H
#define RAYDRIFT_CLI_PCAP_WRITER_H

#include "cli/FrameSink.h"

#include <SupportDefs.h>

#include <string>
#include <sys/types.h>

// Streams a capture the window opens (pcap, little-endian, microseconds,
// link type 105) into a new file beside the target, and renames it over
// the target only once it is complete. Until Commit succeeds the target is
// untouched; an abandoned or failed file is removed.
class PcapWriter : public FrameSink {
public:
	// The longest frame the capture store reads back; longer records make
	// it refuse the rest of the file.
	static const uint32 kLargestFrame = 262144;

	PcapWriter();
	virtual ~PcapWriter();

	bool Open(const char* path);
	virtual bool Write(int64 timestamp, const uint8* data, uint32 length,
		uint32 originalLength);
	bool Commit();
	void Abandon();

	// Why the last call failed.
	virtual const std::string& Error() const;

	// The record fields for a stamp; false when a record cannot hold it
	// (before 1970, or past the last second 32 bits count).
	static bool SplitTimestamp(int64 timestamp, uint32* seconds,
		uint32* micros);

private:
	PcapWriter(const PcapWriter&) = delete;
	PcapWriter& operator=(const PcapWriter&) = delete;

	bool Append(const void* bytes, size_t count);
	bool Flush();
	bool SetError(const char* what);

	int fDescriptor;
	uint8* fBuffer;
	size_t fUsed;
	std::string fTarget;
	std::string fTemporary;
	bool fKeepMode;
	mode_t fMode;
	std::string fError;
};

#endif
