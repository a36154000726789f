#ifndef RAYDRIFT_CLI_PCAP_WRITER_H
#define RAYDRIFT_CLI_PCAP_WRITER_H

#include "cli/FrameSink.h"

#include <SupportDefs.h>

#include <string>
#include <sys/types.h>

// Streams a capture the window opens (pcap, little-endian, microseconds,
// link type 105) into a new file beside the target, and renames it over
// the target only once it is complete. Until Commit succeeds the target is
// untouched. The new file only ever holds whole records, so whatever ends
// the process, it is a readable capture of what reached it; an abandoned
// file is removed, a kept one is left for the user.
class PcapWriter : public FrameSink {
public:
	// The longest frame the capture store reads back; longer records make
	// it refuse the rest of the file.
	static const uint32 kLargestFrame = 262144;
	// The new file's name: ".", the target's name (its first
	// kTemporaryStem bytes), ".", kRandomLength letters and digits.
	static const size_t kTemporaryStem = 200;
	static const size_t kRandomLength = 10;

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

	// The record fields for a stamp; false when a record cannot hold it
	// (before 1970, or past the last second 32 bits count).
	static bool SplitTimestamp(int64 timestamp, uint32* seconds,
		uint32* micros);
	// Follows symbolic links from path to the file they finally name,
	// which need not exist yet; false with errno set when they cannot be
	// followed.
	static bool ResolveTarget(const char* path, std::string* target);

private:
	PcapWriter(const PcapWriter&) = delete;
	PcapWriter& operator=(const PcapWriter&) = delete;

	bool WriteOut(const void* bytes, size_t count);
	bool Fail(const char* what);

	int fDescriptor;
	uint8* fBuffer;
	size_t fUsed;
	uint64 fBufferedRecords;
	uint64 fFileRecords;
	// Bytes of whole records in the file.
	uint64 fFileSize;
	bool fFailed;
	bool fDirectorySynced;
	std::string fTarget;
	std::string fTemporary;
	bool fKeepMode;
	mode_t fMode;
	std::string fError;
};

#endif
