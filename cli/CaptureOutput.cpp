/*
 * Streams frames through one PcapWriter into one file at a time, and for a ring commits that file
 * and opens the next when its size or time is up. Open comes first, Write and Tick follow as
 * frames and time arrive, and Finish commits the last file. Records move through three stages,
 * taken by the writer, flushed to the file and synced to the disk, and the counts of each decide
 * what is due. The first error sets fFailed, after which Write takes no more frames and Keep can
 * save what reached the file.
 */
#include "cli/CaptureOutput.h"

#include "capture/file/AtomicFile.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The directory keeps its slash, so both parts joined give the path again: "/tmp/air.pcap" splits
// into "/tmp/" and "air.pcap".
void
SplitPath(const std::string& path, std::string* directory, std::string* leaf)
{
	size_t slash = path.rfind('/');
	*directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
	*leaf = path.substr(directory->size());
}


// "air.pcap": "air" and ".pcap"; a leading dot is not an extension's.
void
SplitExtension(const std::string& leaf, std::string* stem,
	std::string* extension)
{
	size_t dot = leaf.rfind('.');
	if (dot == std::string::npos || dot == 0) {
		*stem = leaf;
		extension->clear();
		return;
	}
	*stem = leaf.substr(0, dot);
	*extension = leaf.substr(dot);
}

}


CaptureOutput::CaptureOutput() :
	fRing(false),
	fLimits{0, 0, 0},
	fNumber(0),
	fOpened(0),
	fFlushed(0),
	fSyncedRecords(0),
	fSyncingRecords(0),
	fSyncingNumber(0),
	fFailed(false),
	fFrames(0),
	fDeleted(0)
{
}


CaptureOutput::~CaptureOutput()
{
}


bool
CaptureOutput::Open(const char* path, const Ring* ring, bigtime_t now)
{
	fPath = path;
	fRing = ring != nullptr;
	if (fRing)
		fLimits = *ring;
	return OpenFile(now);
}


bool
CaptureOutput::Write(int64 timestamp, const uint8* data, uint32 length,
	bigtime_t now)
{
	if (fFailed)
		return false;
	if (!fWriter.Write(timestamp, data, length, length))
		return Fail(fCurrent, fWriter.Error());
	// Counted before the switch or flush below, so a caller can tell a frame that was taken from
	// one refused, even when the result is false.
	fFrames++;
	// Checked after the write, so a frame is not split and a file may end somewhat above its
	// limit.
	if (fRing && fLimits.fFileSize > 0 && fWriter.Size() >= fLimits.fFileSize)
		return SwitchFile(now);
	return Tick(now);
}


bool
CaptureOutput::Tick(bigtime_t now)
{
	if (fRing && fLimits.fFileDuration > 0
		&& now - fOpened >= fLimits.fFileDuration)
		return SwitchFile(now);
	if (fFailed)
		return false;
	// fFlushed moves only when a flush happens or a file opens, so the first frame after a quiet
	// second is flushed at once.
	if (fWriter.CountRecords() > fWriter.CountRecordsInFile()
		&& now - fFlushed >= kFlushInterval) {
		if (!fWriter.Flush())
			return Fail(fCurrent, fWriter.Error());
		fFlushed = now;
	}
	return true;
}


int
CaptureOutput::TakeSync()
{
	if (fFailed || fWriter.CountRecordsInFile() == fSyncedRecords)
		return -1;
	// Frames may be flushed while the sync runs. If 40 records are in the file now and 55 when
	// SyncDone is called, only 40 count as synced and the next TakeSync gives a descriptor again.
	fSyncingRecords = fWriter.CountRecordsInFile();
	fSyncingNumber = fNumber;
	return fWriter.DuplicateDescriptor();
}


bool
CaptureOutput::SyncDone(int error)
{
	if (error != 0) {
		errno = error;
		Fail(fCurrent, std::string("cannot write: ") + strerror(error));
		return false;
	}
	// A file the looper completed meanwhile was synced by its commit.
	if (fSyncingNumber == fNumber)
		fSyncedRecords = fSyncingRecords;
	return true;
}


bigtime_t
CaptureOutput::NextDue() const
{
	// The earlier deadline wins: a flush at 5000000 gives 6000000, but a file opened at 2000000
	// with a duration of 3500000 is due at 5500000.
	bigtime_t due = fFlushed + kFlushInterval;
	if (fRing && fLimits.fFileDuration > 0
		&& fOpened + fLimits.fFileDuration < due)
		due = fOpened + fLimits.fFileDuration;
	return due;
}


bool
CaptureOutput::Finish()
{
	if (fFailed)
		return false;
	// A file the last switch began and no frame reached adds nothing.
	if (fRing && fWriter.CountRecords() == 0 && !fFiles.empty()) {
		fWriter.Abandon();
		return true;
	}
	// A ring that has completed no file yet commits even an empty one, so a capture without frames
	// still leaves a file.
	return CompleteFile();
}


bool
CaptureOutput::Keep(std::string* path, uint64* kept, uint64* lost)
{
	*kept = fWriter.CountRecordsInFile();
	*lost = fWriter.CountRecords() - *kept;
	if (!fWriter.Keep(path)) {
		*kept = 0;
		return false;
	}
	return true;
}


bool
CaptureOutput::IsRing() const
{
	return fRing;
}


uint64
CaptureOutput::CountFrames() const
{
	return fFrames;
}


const std::deque<std::string>&
CaptureOutput::Files() const
{
	return fFiles;
}


uint32
CaptureOutput::CountDeleted() const
{
	return fDeleted;
}


const std::string&
CaptureOutput::Error() const
{
	return fError;
}


std::string
CaptureOutput::RingName(const std::string& pattern, uint32 number, time_t when)
{
	std::string directory;
	std::string leaf;
	SplitPath(pattern, &directory, &leaf);
	std::string stem;
	std::string extension;
	SplitExtension(leaf, &stem, &extension);

	struct tm local;
	char stamp[32] = "00000000000000";
	if (localtime_r(&when, &local) != nullptr)
		strftime(stamp, sizeof(stamp), "%Y%m%d%H%M%S", &local);
	// A uint32 has at most ten digits, so the longest result is 12 characters and the terminator.
	char numbered[16];
	snprintf(numbered, sizeof(numbered), "_%05u_", number);
	return directory + stem + numbered + stamp + extension;
}


std::vector<std::string>
CaptureOutput::FindLeftovers(const std::string& path, bool ring)
{
	std::string target = path;
	// A single file's path may be a link, and its temporary file lies beside the link's target, so
	// the search goes there.
	if (!ring && !AtomicFile::ResolveTarget(path.c_str(), &target))
		target = path;
	std::string directory;
	std::string leaf;
	SplitPath(target, &directory, &leaf);

	// A ring's files are the pattern's stem, "_", a number and a time, then
	// the pattern's extension.
	std::string prefix;
	std::string suffix;
	if (ring) {
		SplitExtension(leaf, &prefix, &suffix);
		prefix += "_";
	} else
		prefix = leaf.substr(0, AtomicFile::kTemporaryStem);

	std::vector<std::string> found;
	DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
	if (listing == nullptr)
		return found;
	while (dirent* entry = readdir(listing)) {
		std::string name = entry->d_name;
		std::string stem;
		if (!AtomicFile::IsTemporaryName(name, &stem)
			|| stem.compare(0, prefix.size(), prefix) != 0)
			continue;
		// For a ring, the length test comes first so that prefix and suffix cannot overlap and the
		// position given to compare cannot wrap below zero. For one file, an equal start and an
		// equal length make the stems identical.
		bool matches = ring ? stem.size() - prefix.size() >= suffix.size()
				&& stem.compare(stem.size() - suffix.size(), suffix.size(),
					   suffix)
					== 0
							: stem.size() == prefix.size();
		if (matches)
			found.push_back(directory + name);
	}
	closedir(listing);
	std::sort(found.begin(), found.end());
	return found;
}


bool
CaptureOutput::OpenFile(bigtime_t now)
{
	// The number also tells SyncDone whether the file it synced is still the current one.
	fNumber++;
	fCurrent = fRing ? RingName(fPath, fNumber, time(nullptr)) : fPath;
	// The header goes to the disk at once: a capture killed before its
	// first frame leaves a capture of none, not an empty file.
	if (!fWriter.Open(fCurrent.c_str()) || !fWriter.Sync())
		return Fail(fCurrent, fWriter.Error());
	fOpened = now;
	fFlushed = now;
	fSyncedRecords = 0;
	return true;
}


bool
CaptureOutput::SwitchFile(bigtime_t now)
{
	// Even a file no frame reached: a ring by time has one per period.
	return CompleteFile() && OpenFile(now);
}


bool
CaptureOutput::CompleteFile()
{
	if (!fWriter.Commit())
		return Fail(fCurrent, fWriter.Error());
	fFiles.push_back(fCurrent);
	// The file just completed counts: with a limit of 3, the fourth completion removes the first.
	// Without a ring the limit stays 0 and nothing is deleted.
	while (fLimits.fFiles > 0 && fFiles.size() > fLimits.fFiles) {
		unlink(fFiles.front().c_str());
		fFiles.pop_front();
		fDeleted++;
	}
	return true;
}


bool
CaptureOutput::Fail(const std::string& file, const std::string& reason)
{
	// Once a write failed, the file no longer ends after whole records
	// that are all on the disk: nothing more goes into it.
	fFailed = true;
	fError = file + ": " + reason;
	return false;
}
