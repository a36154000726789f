/*
 * Collects pcap records in a 1 MiB buffer and passes them to fFile in large writes. Open begins a
 * file, Write adds records, and Commit, Keep or Abandon ends it. Two pairs of counters split the
 * total: fUsed and fBufferedRecords for what is still in memory, fFileSize and fFileRecords for
 * what was written whole. Once fFailed is set, Write, Sync and Commit refuse until the next Open.
 */
#include "capture/file/PcapWriter.h"

#include "capture/file/PcapFormat.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const size_t kBufferSize = 1 << 20;

}


PcapWriter::PcapWriter() :
	fBuffer(nullptr),
	fUsed(0),
	fBufferedRecords(0),
	fFileRecords(0),
	fFileSize(0),
	fFailed(false)
{
}


PcapWriter::~PcapWriter()
{
	Abandon();
	free(fBuffer);
}


bool
PcapWriter::Open(const char* path)
{
	Abandon();
	fFailed = false;
	if (fBuffer == nullptr) {
		fBuffer = static_cast<uint8*>(malloc(kBufferSize));
		if (fBuffer == nullptr) {
			errno = ENOMEM;
			fError = std::string("cannot write: ") + strerror(errno);
			return false;
		}
	}
	if (!fFile.Open(path))
		return FileFailed();

	// The file header waits in the buffer like any record, so nothing reaches the file before the
	// first flush, and a commit without records still writes a header.
	PcapFormat::WriteFileHeader(fBuffer);
	fUsed = PcapFormat::kFileHeaderSize;
	return true;
}


bool
PcapWriter::Write(int64 timestamp, const uint8* data, uint32 length,
	uint32 originalLength)
{
	if (!fFile.IsOpen() || fFailed) {
		if (fError.empty())
			fError = "not open";
		return false;
	}
	uint32 seconds;
	uint32 micros;
	if (!PcapFormat::SplitTimestamp(timestamp, &seconds, &micros)) {
		// fFailed stays clear, as the file is unharmed; a later record can still be written.
		fError = "time stamp outside what a pcap record holds";
		return false;
	}
	uint8 header[PcapFormat::kRecordHeaderSize];
	PcapFormat::WriteRecordHeader(header, seconds, micros, length,
		originalLength < length ? length : originalLength);

	// A record never straddles two writes of the buffer, so the file only
	// ever ends after a whole one.
	size_t size = sizeof(header) + length;
	// Flushing first also keeps the order right for a record too large for the buffer, which goes
	// straight to the file below.
	if (size > kBufferSize - fUsed && !Flush())
		return false;
	if (size > kBufferSize) {
		if (!WriteOut(header, sizeof(header)) || !WriteOut(data, length))
			return false;
		// Counted only after both writes. If the data fails, WriteOut cuts the file back to the
		// old fFileSize, which removes the header as well.
		fFileSize += size;
		fFileRecords++;
		return true;
	}
	memcpy(fBuffer + fUsed, header, sizeof(header));
	// memcpy must not be given a null pointer, even for zero bytes, and an empty frame may come
	// with one.
	if (length > 0)
		memcpy(fBuffer + fUsed + sizeof(header), data, length);
	fUsed += size;
	fBufferedRecords++;
	return true;
}


bool
PcapWriter::Sync()
{
	if (!fFile.IsOpen() || fFailed) {
		if (fError.empty())
			fError = "not open";
		return false;
	}
	if (!Flush())
		return false;
	if (!fFile.Sync()) {
		fFailed = true;
		return FileFailed();
	}
	return true;
}


int
PcapWriter::DuplicateDescriptor() const
{
	if (!fFile.IsOpen() || fFailed)
		return -1;
	// The caller owns the copy and closes it. It shares its file position with the writer's
	// descriptor, so seeking on it would move the writer too.
	return fcntl(fFile.Descriptor(), F_DUPFD_CLOEXEC, 0);
}


bool
PcapWriter::Commit()
{
	if (!fFile.IsOpen()) {
		if (fError.empty())
			fError = "nothing to write";
		return false;
	}
	// What could not be written out is not renamed into place; the file
	// stays for Abandon or Keep.
	if (fFailed || !Flush()) {
		fFailed = true;
		return false;
	}
	if (!fFile.Commit()) {
		fFailed = true;
		return FileFailed();
	}
	// The file's own counts are left alone, so CountRecords and Size still answer after a commit.
	fUsed = 0;
	fBufferedRecords = 0;
	return true;
}


void
PcapWriter::Abandon()
{
	fFile.Abandon();
	fUsed = 0;
	fBufferedRecords = 0;
	fFileRecords = 0;
	fFileSize = 0;
}


bool
PcapWriter::Keep(std::string* path)
{
	// The result is ignored on purpose: if this flush fails, the records written earlier are still
	// whole and can be kept.
	if (fFile.IsOpen() && !fFailed)
		Flush();
	// A file without a record is not worth keeping and is abandoned, as is one that fFile cannot
	// keep.
	if (fFileRecords == 0 || !fFile.Keep(path)) {
		Abandon();
		return false;
	}
	fUsed = 0;
	fBufferedRecords = 0;
	return true;
}


uint64
PcapWriter::CountRecords() const
{
	return fFileRecords + fBufferedRecords;
}


uint64
PcapWriter::CountRecordsInFile() const
{
	return fFileRecords;
}


uint64
PcapWriter::Size() const
{
	return fFileSize + fUsed;
}


const std::string&
PcapWriter::TemporaryPath() const
{
	return fFile.TemporaryPath();
}


const std::string&
PcapWriter::Error() const
{
	return fError;
}


bool
PcapWriter::Flush()
{
	if (fUsed == 0)
		return true;
	if (!WriteOut(fBuffer, fUsed))
		return false;
	// Moved over only after the write succeeded, so fFileSize always marks the end of a whole
	// record or the header.
	fFileSize += fUsed;
	fFileRecords += fBufferedRecords;
	fUsed = 0;
	fBufferedRecords = 0;
	return true;
}


bool
PcapWriter::WriteOut(const void* bytes, size_t count)
{
	if (fFile.Write(bytes, count))
		return true;
	// What got out of a record cut short is taken back, so the file still
	// ends after a whole one.
	int error = errno;
	int descriptor = fFile.Descriptor();
	// ftruncate does not move the file position, so the seek is needed too; a later write would
	// otherwise leave a gap. Both calls may change errno, which is why the write's value is put
	// back.
	if (ftruncate(descriptor, static_cast<off_t>(fFileSize)) == 0)
		lseek(descriptor, static_cast<off_t>(fFileSize), SEEK_SET);
	errno = error;
	fFailed = true;
	return FileFailed();
}


bool
PcapWriter::FileFailed()
{
	fError = fFile.Error();
	return false;
}
