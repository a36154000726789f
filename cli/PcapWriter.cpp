/*
 * Collects pcap records in a buffer and writes them to a temporary file that takes the target's
 * name only in Commit. Open resolves links, creates the file and queues the file header; Write
 * fills the buffer and Flush moves it out in whole records. Buffered and written amounts are
 * counted apart, and fFileSize is the length a failed write is cut back to. After such a failure
 * Write refuses more records, and Keep or Abandon settles what becomes of the file.
 */
#include "cli/PcapWriter.h"

#include "cli/ByteOrder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const size_t kBufferSize = 1 << 20;
const size_t kFileHeaderSize = 24;
const size_t kRecordHeaderSize = 16;
const int64 kMicrosPerSecond = 1000000;
const int kLinkHops = 40;
const int kTemporaryTries = 100;

}


PcapWriter::PcapWriter() :
	fDescriptor(-1),
	fBuffer(nullptr),
	fUsed(0),
	fBufferedRecords(0),
	fFileRecords(0),
	fFileSize(0),
	fFailed(false),
	fDirectorySynced(false),
	fKeepMode(false),
	fMode(0)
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
	fDirectorySynced = false;
	fTarget = path;
	if (!ResolveTarget(path, &fTarget))
		return Fail("cannot follow the path");
	if (fTarget.empty() || fTarget.back() == '/') {
		errno = EISDIR;
		return Fail("cannot write");
	}

	struct stat status;
	fKeepMode = false;
	if (stat(fTarget.c_str(), &status) == 0) {
		// The rename would put a plain file in place of a device or pipe, so only regular files
		// pass.
		if (!S_ISREG(status.st_mode)) {
			fError = "not a regular file";
			return false;
		}
		// A rename needs write access to the directory, not to the file, so without this check a
		// read-only target would be replaced.
		if (access(fTarget.c_str(), W_OK) != 0)
			return Fail("cannot write");
		fKeepMode = true;
		fMode = status.st_mode & 07777;
	} else if (errno != ENOENT)
		return Fail("cannot write");

	if (fBuffer == nullptr) {
		fBuffer = static_cast<uint8*>(malloc(kBufferSize));
		if (fBuffer == nullptr) {
			errno = ENOMEM;
			return Fail("cannot write");
		}
	}

	// The new file goes into the target's own directory because rename cannot cross file systems.
	size_t slash = fTarget.rfind('/');
	std::string directory = slash == std::string::npos
		? ""
		: fTarget.substr(0, slash + 1);
	// The cut keeps the new name within the usual limit of 255 bytes: two dots, 200 bytes and 10
	// random characters make at most 212.
	std::string leaf = fTarget.substr(directory.size(), kTemporaryStem);
	static const char kAlphabet[]
		= "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
	for (int attempt = 0; attempt < kTemporaryTries; attempt++) {
		uint8 random[kRandomLength];
		if (getrandom(random, sizeof(random), 0) != sizeof(random))
			return Fail("cannot create a file beside it");
		std::string name = directory + "." + leaf + ".";
		// Less one leaves out the closing zero, so 62 characters remain: byte 200 gives index 14,
		// the letter O.
		for (uint8 byte : random)
			name += kAlphabet[byte % (sizeof(kAlphabet) - 1)];
		// A new file gets 0666 less the umask from the kernel.
		fDescriptor = open(name.c_str(),
			O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
			fKeepMode ? 0600 : 0666);
		if (fDescriptor >= 0) {
			fTemporary = name;
			break;
		}
		// With O_EXCL a name already in use gives EEXIST, the one error another random name can
		// cure.
		if (errno != EEXIST)
			return Fail("cannot create a file beside it");
	}
	if (fDescriptor < 0)
		return Fail("cannot create a file beside it");
	// The mode is set here rather than in open, where the umask would take bits away.
	if (fKeepMode && fchmod(fDescriptor, fMode) != 0) {
		Fail("cannot keep its permissions");
		Abandon();
		return false;
	}

	WriteLittleUint32(fBuffer, 0xa1b2c3d4);
	WriteLittleUint16(fBuffer + 4, 2);
	WriteLittleUint16(fBuffer + 6, 4);
	WriteLittleUint32(fBuffer + 8, 0);
	WriteLittleUint32(fBuffer + 12, 0);
	WriteLittleUint32(fBuffer + 16, 65535);
	WriteLittleUint32(fBuffer + 20, 105);
	// The file header counts as bytes but not as a record, so a capture without frames still
	// commits as a 24-byte file.
	fUsed = kFileHeaderSize;
	return true;
}


bool
PcapWriter::Write(int64 timestamp, const uint8* data, uint32 length,
	uint32 originalLength)
{
	if (fDescriptor < 0 || fFailed) {
		if (fError.empty())
			fError = "not open";
		return false;
	}
	uint32 seconds;
	uint32 micros;
	// This refuses one record only: fFailed stays unset, and later records can still be written.
	if (!SplitTimestamp(timestamp, &seconds, &micros)) {
		fError = "time stamp outside what a pcap record holds";
		return false;
	}
	uint8 header[kRecordHeaderSize];
	WriteLittleUint32(header, seconds);
	WriteLittleUint32(header + 4, micros);
	WriteLittleUint32(header + 8, length);
	WriteLittleUint32(header + 12,
		originalLength < length ? length : originalLength);

	// A record never straddles two writes of the buffer, so the file only
	// ever ends after a whole one.
	size_t size = sizeof(header) + length;
	if (size > kBufferSize - fUsed && !Flush())
		return false;
	// Too large even for an empty buffer. The flush above has already put earlier records in the
	// file, so the order holds. fFileSize grows only after both parts are out, so a failure in the
	// data takes the header back too.
	if (size > kBufferSize) {
		if (!WriteOut(header, sizeof(header)) || !WriteOut(data, length))
			return false;
		fFileSize += size;
		fFileRecords++;
		return true;
	}
	memcpy(fBuffer + fUsed, header, sizeof(header));
	if (length > 0)
		memcpy(fBuffer + fUsed + sizeof(header), data, length);
	fUsed += size;
	fBufferedRecords++;
	return true;
}


bool
PcapWriter::Sync()
{
	if (fDescriptor < 0 || fFailed) {
		if (fError.empty())
			fError = "not open";
		return false;
	}
	if (!Flush())
		return false;
	if (fdatasync(fDescriptor) != 0) {
		// How much reached the disk is now unknown, so the writer takes no more records.
		fFailed = true;
		return Fail("cannot write");
	}
	if (!fDirectorySynced) {
		// The new name itself must survive a power cut, or its records
		// would not be found.
		size_t slash = fTemporary.rfind('/');
		std::string directory = slash == std::string::npos
			? "."
			: fTemporary.substr(0, slash + 1);
		int descriptor = open(directory.c_str(),
			O_RDONLY | O_DIRECTORY | O_CLOEXEC);
		if (descriptor >= 0) {
			fsync(descriptor);
			close(descriptor);
		}
		fDirectorySynced = true;
	}
	return true;
}


int
PcapWriter::DuplicateDescriptor() const
{
	if (fDescriptor < 0 || fFailed)
		return -1;
	return fcntl(fDescriptor, F_DUPFD_CLOEXEC, 0);
}


bool
PcapWriter::Commit()
{
	if (fDescriptor < 0) {
		if (fError.empty())
			fError = "nothing to write";
		return false;
	}
	// The contents are written and synced before the rename, so the target's name does not move to
	// a file that is still incomplete.
	bool written = !fFailed && Flush();
	if (written && fsync(fDescriptor) != 0)
		written = Fail("cannot write");
	int descriptor = fDescriptor;
	// Cleared before the close, so that a later Abandon or Keep cannot close the same number
	// again.
	fDescriptor = -1;
	if (close(descriptor) != 0 && written)
		written = Fail("cannot write");
	if (written && rename(fTemporary.c_str(), fTarget.c_str()) != 0)
		written = Fail("cannot replace it");
	if (!written) {
		fFailed = true;
		return false;
	}
	// Without a temporary name, Abandon has nothing to remove and the committed file stays. The
	// file's record count is left for the caller to read.
	fTemporary.clear();
	fUsed = 0;
	fBufferedRecords = 0;
	return true;
}


void
PcapWriter::Abandon()
{
	if (fDescriptor >= 0) {
		close(fDescriptor);
		fDescriptor = -1;
	}
	// Goes by the name alone, so it also removes a file that a failed Commit has already closed.
	if (!fTemporary.empty()) {
		unlink(fTemporary.c_str());
		fTemporary.clear();
	}
	fUsed = 0;
	fBufferedRecords = 0;
	fFileRecords = 0;
	fFileSize = 0;
}


bool
PcapWriter::Keep(std::string* path)
{
	if (fDescriptor >= 0) {
		// The result is not needed: fFileRecords grows only after a complete write, and the test
		// below goes by it.
		if (!fFailed)
			Flush();
		fsync(fDescriptor);
		close(fDescriptor);
		fDescriptor = -1;
	}
	if (fTemporary.empty() || fFileRecords == 0) {
		Abandon();
		return false;
	}
	*path = fTemporary;
	fTemporary.clear();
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
	return fTemporary;
}


const std::string&
PcapWriter::Error() const
{
	return fError;
}


bool
PcapWriter::SplitTimestamp(int64 timestamp, uint32* seconds, uint32* micros)
{
	if (timestamp < 0)
		return false;
	int64 whole = timestamp / kMicrosPerSecond;
	if (whole <= UINT32_MAX) {
		*seconds = static_cast<uint32>(whole);
		*micros = static_cast<uint32>(timestamp % kMicrosPerSecond);
		return true;
	}
	// Readers add the microseconds unchanged, so the last second can carry
	// a larger count: what classic files with such stamps hold.
	int64 rest = timestamp - static_cast<int64>(UINT32_MAX) * kMicrosPerSecond;
	// One second past the 32-bit range, 4294967296, is held as 4294967295 seconds and 1000000
	// microseconds. The excess must itself fit in 32 bits.
	if (rest > UINT32_MAX)
		return false;
	*seconds = UINT32_MAX;
	*micros = static_cast<uint32>(rest);
	return true;
}


bool
PcapWriter::ResolveTarget(const char* path, std::string* target)
{
	std::string current = path;
	*target = current;
	for (int hop = 0; hop < kLinkHops; hop++) {
		struct stat status;
		// A missing file ends the search well, since target already holds the name reached so far.
		if (lstat(current.c_str(), &status) != 0)
			return errno == ENOENT;
		if (!S_ISLNK(status.st_mode)) {
			*target = current;
			return true;
		}
		char link[PATH_MAX];
		ssize_t length = readlink(current.c_str(), link, sizeof(link));
		if (length < 0)
			return false;
		// readlink cuts a long path without an error, so a full buffer counts as too long.
		if (static_cast<size_t>(length) >= sizeof(link)) {
			errno = ENAMETOOLONG;
			return false;
		}
		std::string next(link, length);
		// A relative link starts from the directory of the link itself: /a/b pointing to c/d leads
		// to /a/c/d.
		if (next[0] != '/') {
			size_t slash = current.rfind('/');
			if (slash != std::string::npos)
				next = current.substr(0, slash + 1) + next;
		}
		current = next;
		*target = current;
	}
	errno = ELOOP;
	return false;
}


bool
PcapWriter::Flush()
{
	if (fUsed == 0)
		return true;
	if (!WriteOut(fBuffer, fUsed))
		return false;
	// Counted only once the whole buffer is out, because WriteOut cuts the file back to the old
	// fFileSize on failure.
	fFileSize += fUsed;
	fFileRecords += fBufferedRecords;
	fUsed = 0;
	fBufferedRecords = 0;
	return true;
}


bool
PcapWriter::WriteOut(const void* bytes, size_t count)
{
	const uint8* cursor = static_cast<const uint8*>(bytes);
	while (count > 0) {
		ssize_t written = write(fDescriptor, cursor, count);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0) {
			// A short write is followed by one that says why; a write of
			// nothing says nothing.
			int error = written == 0 ? EIO : errno;
			// What got out of a record cut short is taken back, so the
			// file still ends after a whole one.
			if (ftruncate(fDescriptor, static_cast<off_t>(fFileSize)) == 0)
				lseek(fDescriptor, static_cast<off_t>(fFileSize), SEEK_SET);
			fFailed = true;
			// The truncate and seek may have changed errno, and Fail builds its message from it.
			errno = error;
			return Fail("cannot write");
		}
		cursor += written;
		count -= written;
	}
	return true;
}


// Describes errno as it stands, so callers must not let another call change it first; those that
// find the fault themselves set errno beforehand.
bool
PcapWriter::Fail(const char* what)
{
	fError = std::string(what) + ": " + strerror(errno);
	return false;
}
