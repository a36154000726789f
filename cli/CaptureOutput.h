#ifndef RAYDRIFT_CLI_CAPTURE_OUTPUT_H
#define RAYDRIFT_CLI_CAPTURE_OUTPUT_H

#include "capture/file/PcapWriter.h"

#include <SupportDefs.h>

#include <ctime>
#include <deque>
#include <string>
#include <vector>

// Where a live capture goes: one file, or a ring of files that switch by
// size or time, as capture tools' ring buffers do. Frames stream into a new
// file beside each file's name and reach the disk about once a second, so
// a capture that is killed leaves a readable file of all but its last
// second; each file is renamed into place once complete. Not thread-safe:
// one thread at a time, under the capture looper's lock. Times are
// system_time() microseconds.
class CaptureOutput {
public:
	struct Ring {
		uint64 fFileSize;        // bytes a file reaches before the next; 0: any
		bigtime_t fFileDuration; // microseconds a file spans; 0: any
		uint32 fFiles;           // files kept, the oldest deleted; 0: all
	};

	static const bigtime_t kFlushInterval = 1000000;

	CaptureOutput();
	~CaptureOutput();

	// ring NULL: one file at path, which may be a symbolic link. With a
	// ring, path is the pattern the numbered, time-stamped names are made
	// from.
	bool Open(const char* path, const Ring* ring, bigtime_t now);
	bool Write(int64 timestamp, const uint8* data, uint32 length,
		bigtime_t now);
	// What is due: writing out what is buffered, a file's time that is up.
	bool Tick(bigtime_t now);
	// When Tick has something to do next, at the latest.
	bigtime_t NextDue() const;
	// Putting what was written on the disk can take long on a busy disk,
	// so it is done in three steps, the middle one without the looper's
	// lock: TakeSync gives a descriptor when records were written since
	// the last sync (-1 otherwise), the caller fdatasyncs and closes it,
	// and SyncDone takes the result (an errno value, 0 for none).
	int TakeSync();
	bool SyncDone(int error);
	// Completes the file being written.
	bool Finish();
	// After a failure: the file being written is left beside its name with
	// the frames that reached it whole (kept), and lost is what did not;
	// false when it held none.
	bool Keep(std::string* path, uint64* kept, uint64* lost);

	bool IsRing() const;
	// Frames taken by Write.
	uint64 CountFrames() const;
	// Complete files in place, and those deleted to keep the ring's count.
	const std::deque<std::string>& Files() const;
	uint32 CountDeleted() const;

	// Why the last call failed, naming the file.
	const std::string& Error() const;

	// A ring file's name: the pattern's stem, the number, the time the file
	// began and the pattern's extension ("air.pcap": air_00001_
	// 20250314093000.pcap).
	static std::string RingName(const std::string& pattern, uint32 number,
		time_t when);
	// New files that earlier captures or conversions into path left when
	// they were killed, holding their frames.
	static std::vector<std::string> FindLeftovers(const std::string& path,
		bool ring);

private:
	CaptureOutput(const CaptureOutput&) = delete;
	CaptureOutput& operator=(const CaptureOutput&) = delete;

	bool OpenFile(bigtime_t now);
	bool SwitchFile(bigtime_t now);
	bool CompleteFile();
	bool Fail(const std::string& file, const std::string& reason);

	PcapWriter fWriter;
	std::string fPath;
	bool fRing;
	Ring fLimits;
	uint32 fNumber;
	std::string fCurrent;
	bigtime_t fOpened;
	bigtime_t fFlushed;
	// Records of the file being written known to be on the disk, and those
	// a sync in progress covers.
	uint64 fSyncedRecords;
	uint64 fSyncingRecords;
	uint32 fSyncingNumber;
	bool fFailed;
	uint64 fFrames;
	std::deque<std::string> fFiles;
	uint32 fDeleted;
	std::string fError;
};

#endif
