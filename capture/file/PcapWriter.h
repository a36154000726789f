#ifndef RAYDRIFT_CAPTURE_FILE_PCAP_WRITER_H
#define RAYDRIFT_CAPTURE_FILE_PCAP_WRITER_H

#include "capture/file/AtomicFile.h"
#include "capture/file/FrameSink.h"

#include <SupportDefs.h>

#include <string>

// Streams a capture the window opens (pcap, little-endian, microseconds,
// link type 105) through one buffer into an AtomicFile, renamed over the
// target only once it is complete. The new file only ever holds whole
// records, so whatever ends the process, it is a readable capture of what
// reached it; an abandoned file is removed, a kept one is left for the
// user.
class PcapWriter : public FrameSink {
public:
	PcapWriter();
	virtual ~PcapWriter();

	// path may be a symbolic link: the file it finally names is replaced.
	bool Open(const char* path);
	virtual bool Write(int64 timestamp, const uint8* data, uint32 length,
		uint32 originalLength);
	// Writes out what is buffered: the file then holds every record taken,
	// whole.
	bool Flush();
	// The same, and asks for it all to reach the disk.
	bool Sync();
	// A descriptor of the new file for a sync on another thread, which
	// Commit's close cannot pull away; the caller closes it. -1 when none.
	int DuplicateDescriptor() const;
	// After a failed Commit, the new file is still there for Abandon or
	// Keep (the destructor abandons it).
	bool Commit();
	void Abandon();
	// Leaves the new file where it is, with the records that reached it
	// whole, and gives its path; false (and the file removed) when it holds
	// none.
	bool Keep(std::string* path);

	// Records taken by Write, and those of them already in the file.
	uint64 CountRecords() const;
	uint64 CountRecordsInFile() const;
	// Bytes the file will hold once what is buffered is written.
	uint64 Size() const;
	const std::string& TemporaryPath() const;

	// Why the last call failed.
	virtual const std::string& Error() const;

private:
	PcapWriter(const PcapWriter&) = delete;
	PcapWriter& operator=(const PcapWriter&) = delete;

	bool WriteOut(const void* bytes, size_t count);
	bool FileFailed();

	AtomicFile fFile;
	uint8* fBuffer;
	size_t fUsed;
	uint64 fBufferedRecords;
	uint64 fFileRecords;
	// Bytes of whole records in the file.
	uint64 fFileSize;
	bool fFailed;
	std::string fError;
};

#endif
