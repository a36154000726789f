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
const size_t kRecordHeaderSize = 16;
const int64 kMicrosPerSecond = 1000000;
const int kLinkHops = 40;
const int kTemporaryTries = 100;
const size_t kTemporaryStem = 200;


// Follows symbolic links to the file they finally name, which need not
// exist yet, so a conversion through a link replaces what it points to.
bool
ResolveTarget(const char* path, std::string* target)
{
	std::string current = path;
	for (int hop = 0; hop < kLinkHops; hop++) {
		struct stat status;
		if (lstat(current.c_str(), &status) != 0)
			return errno == ENOENT;
		if (!S_ISLNK(status.st_mode)) {
			*target = current;
			return true;
		}
		char link[PATH_MAX];
		ssize_t length = readlink(current.c_str(), link, sizeof(link));
		if (length < 0 || static_cast<size_t>(length) >= sizeof(link))
			return false;
		std::string next(link, length);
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

}


PcapWriter::PcapWriter() :
	fDescriptor(-1),
	fBuffer(nullptr),
	fUsed(0),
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
	fTarget = path;
	if (!ResolveTarget(path, &fTarget))
		return SetError("cannot follow the path");
	if (fTarget.empty() || fTarget.back() == '/') {
		errno = EISDIR;
		return SetError("cannot write");
	}

	struct stat status;
	fKeepMode = false;
	if (stat(fTarget.c_str(), &status) == 0) {
		if (!S_ISREG(status.st_mode)) {
			fError = "not a regular file";
			return false;
		}
		if (access(fTarget.c_str(), W_OK) != 0)
			return SetError("cannot write");
		fKeepMode = true;
		fMode = status.st_mode & 07777;
	} else if (errno != ENOENT)
		return SetError("cannot write");

	if (fBuffer == nullptr) {
		fBuffer = static_cast<uint8*>(malloc(kBufferSize));
		if (fBuffer == nullptr) {
			errno = ENOMEM;
			return SetError("cannot write");
		}
	}

	size_t slash = fTarget.rfind('/');
	std::string directory = slash == std::string::npos
		? ""
		: fTarget.substr(0, slash + 1);
	std::string leaf = fTarget.substr(directory.size(), kTemporaryStem);
	static const char kAlphabet[]
		= "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
	for (int attempt = 0; attempt < kTemporaryTries; attempt++) {
		uint8 random[10];
		if (getrandom(random, sizeof(random), 0) != sizeof(random))
			return SetError("cannot create a file beside it");
		std::string name = directory + "." + leaf + ".";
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
		if (errno != EEXIST)
			return SetError("cannot create a file beside it");
	}
	if (fDescriptor < 0)
		return SetError("cannot create a file beside it");
	if (fKeepMode && fchmod(fDescriptor, fMode) != 0) {
		SetError("cannot keep its permissions");
		Abandon();
		return false;
	}

	uint8 header[24];
	WriteLittleUint32(header, 0xa1b2c3d4);
	WriteLittleUint16(header + 4, 2);
	WriteLittleUint16(header + 6, 4);
	WriteLittleUint32(header + 8, 0);
	WriteLittleUint32(header + 12, 0);
	WriteLittleUint32(header + 16, 65535);
	WriteLittleUint32(header + 20, 105);
	fUsed = 0;
	return Append(header, sizeof(header));
}


bool
PcapWriter::Write(int64 timestamp, const uint8* data, uint32 length,
	uint32 originalLength)
{
	uint32 seconds;
	uint32 micros;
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
	return Append(header, sizeof(header)) && Append(data, length);
}


bool
PcapWriter::Commit()
{
	if (fDescriptor < 0) {
		fError = "nothing to write";
		return false;
	}
	bool written = Flush();
	if (written && fsync(fDescriptor) != 0)
		written = SetError("cannot write");
	int descriptor = fDescriptor;
	fDescriptor = -1;
	if (close(descriptor) != 0 && written)
		written = SetError("cannot write");
	if (written && rename(fTemporary.c_str(), fTarget.c_str()) != 0)
		written = SetError("cannot replace it");
	if (!written) {
		unlink(fTemporary.c_str());
		fTemporary.clear();
		return false;
	}
	fTemporary.clear();
	return true;
}


void
PcapWriter::Abandon()
{
	if (fDescriptor >= 0) {
		close(fDescriptor);
		fDescriptor = -1;
	}
	if (!fTemporary.empty()) {
		unlink(fTemporary.c_str());
		fTemporary.clear();
	}
	fUsed = 0;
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
	if (rest > UINT32_MAX)
		return false;
	*seconds = UINT32_MAX;
	*micros = static_cast<uint32>(rest);
	return true;
}


bool
PcapWriter::Append(const void* bytes, size_t count)
{
	if (fDescriptor < 0) {
		fError = "not open";
		return false;
	}
	if (count == 0)
		return true;
	if (count > kBufferSize - fUsed) {
		if (!Flush())
			return false;
		if (count > kBufferSize) {
			// Larger than the buffer: straight through.
			const uint8* cursor = static_cast<const uint8*>(bytes);
			while (count > 0) {
				ssize_t written = write(fDescriptor, cursor, count);
				if (written < 0 && errno == EINTR)
					continue;
				if (written <= 0)
					return SetError("cannot write");
				cursor += written;
				count -= written;
			}
			return true;
		}
	}
	memcpy(fBuffer + fUsed, bytes, count);
	fUsed += count;
	return true;
}


bool
PcapWriter::Flush()
{
	size_t done = 0;
	while (done < fUsed) {
		ssize_t written = write(fDescriptor, fBuffer + done, fUsed - done);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0) {
			if (written == 0)
				errno = EIO;
			return SetError("cannot write");
		}
		done += written;
	}
	fUsed = 0;
	return true;
}


bool
PcapWriter::SetError(const char* what)
{
	fError = std::string(what) + ": " + strerror(errno);
	return false;
}
