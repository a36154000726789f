/*
 * Writes a file under a temporary name in the target's directory and renames it over the target at
 * the end. Open resolves links, checks the target and creates the temporary; the write calls and
 * Sync work on its descriptor, and Commit or Keep finishes it. The descriptor and the temporary's
 * name are separate state: a failed Commit has closed the first but still holds the second, which
 * Abandon, also run by Open and the destructor, uses to remove the file.
 */
#include "capture/file/AtomicFile.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kLinkHops = 40;
const int kTemporaryTries = 100;
const char kAlphabet[]
	= "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";


// Repeats only a call interrupted before it moved a byte; a short count is returned as it is, for
// the caller to judge.
ssize_t
WriteOnce(int descriptor, const void* bytes, size_t count)
{
	ssize_t written;
	do {
		written = write(descriptor, bytes, count);
	} while (written < 0 && errno == EINTR);
	return written;
}

}


AtomicFile::AtomicFile() :
	fDescriptor(-1),
	fDirectorySynced(false)
{
}


AtomicFile::~AtomicFile()
{
	Abandon();
}


bool
AtomicFile::Open(const char* path)
{
	Abandon();
	fError.clear();
	fDirectorySynced = false;
	// Links are resolved first because rename would replace a link itself, not the file it names.
	if (!ResolveTarget(path, &fTarget))
		return Fail("cannot follow the path");
	if (fTarget.empty() || fTarget.back() == '/') {
		errno = EISDIR;
		return Fail("cannot write");
	}

	// Judged by the rights the new file is made with, the effective ones.
	struct stat status;
	bool exists = stat(fTarget.c_str(), &status) == 0;
	if (exists) {
		if (!S_ISREG(status.st_mode)) {
			errno = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
			fError = "not a regular file";
			return false;
		}
		if (faccessat(AT_FDCWD, fTarget.c_str(), W_OK, AT_EACCESS) != 0)
			return Fail("cannot write");
	} else if (errno != ENOENT)
		return Fail("cannot write");

	// A new file gets 0666 less the umask from the kernel; a replacement
	// is closed to others until it has the target's bits.
	if (!CreateTemporary(exists ? 0600 : 0666))
		return Fail("cannot create a file beside it");
	// The mode given to open is cut by the umask, so the target's exact bits, set-id and sticky
	// included, are set here.
	if (exists && fchmod(fDescriptor, status.st_mode & 07777) != 0) {
		Fail("cannot keep its permissions");
		Abandon();
		return false;
	}
	return true;
}


bool
AtomicFile::IsOpen() const
{
	return fDescriptor >= 0;
}


int
AtomicFile::Descriptor() const
{
	return fDescriptor;
}


bool
AtomicFile::WriteBlock(const void* bytes, size_t count)
{
	ssize_t written = WriteOnce(fDescriptor, bytes, count);
	if (written >= 0 && static_cast<size_t>(written) == count)
		return true;
	if (written >= 0) {
		// If 10 bytes of 24 went out, this tries the other 14 only to obtain an errno; the block
		// fails either way.
		ssize_t rest = WriteOnce(fDescriptor,
			static_cast<const uint8*>(bytes) + written, count - written);
		if (rest >= 0)
			errno = EIO;
	}
	return Fail("cannot write");
}


bool
AtomicFile::Write(const void* bytes, size_t count)
{
	const uint8* cursor = static_cast<const uint8*>(bytes);
	while (count > 0) {
		ssize_t written = WriteOnce(fDescriptor, cursor, count);
		if (written <= 0) {
			// A short write is followed by one that says why; a write of
			// nothing says nothing.
			if (written == 0)
				errno = EIO;
			return Fail("cannot write");
		}
		cursor += written;
		count -= written;
	}
	return true;
}


bool
AtomicFile::Sync()
{
	if (fdatasync(fDescriptor) != 0)
		return Fail("cannot write");
	// The name is created once per Open, so one pass over the directory serves all later calls.
	if (!fDirectorySynced) {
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


bool
AtomicFile::Commit()
{
	// The data is synced before the rename, so the target's name does not come to stand for bytes
	// still unwritten.
	bool done = fsync(fDescriptor) == 0 || Fail("cannot write");
	int descriptor = fDescriptor;
	// Cleared before close, so a later Abandon or Keep cannot close the same number again, even if
	// close fails.
	fDescriptor = -1;
	if (close(descriptor) != 0 && done)
		done = Fail("cannot write");
	if (done && rename(fTemporary.c_str(), fTarget.c_str()) != 0)
		done = Fail("cannot replace it");
	if (done)
		fTemporary.clear();
	return done;
}


void
AtomicFile::Abandon()
{
	// The reason a caller gives up is the one it reports.
	int error = errno;
	if (fDescriptor >= 0) {
		close(fDescriptor);
		fDescriptor = -1;
	}
	if (!fTemporary.empty()) {
		unlink(fTemporary.c_str());
		fTemporary.clear();
	}
	errno = error;
}


bool
AtomicFile::Keep(std::string* path)
{
	// After a failed Commit the descriptor is already closed, but the name remains and the file
	// can still be kept.
	if (fDescriptor >= 0) {
		fsync(fDescriptor);
		close(fDescriptor);
		fDescriptor = -1;
	}
	if (fTemporary.empty())
		return false;
	*path = fTemporary;
	fTemporary.clear();
	return true;
}


const std::string&
AtomicFile::TemporaryPath() const
{
	return fTemporary;
}


const std::string&
AtomicFile::Error() const
{
	return fError;
}


bool
AtomicFile::ResolveTarget(const char* path, std::string* target)
{
	std::string current = path;
	*target = current;
	for (int hop = 0; hop < kLinkHops; hop++) {
		struct stat status;
		// A missing file ends the walk successfully: target already holds the last name reached,
		// so a dangling link yields the file to create.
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
		// readlink does not report truncation, so a full buffer is treated as a name cut short.
		if (static_cast<size_t>(length) >= sizeof(link)) {
			errno = ENAMETOOLONG;
			return false;
		}
		// A relative link is relative to the directory holding it.
		std::string next(link, length);
		if (next[0] != '/') {
			// For example, /a/b/link holding ../c becomes /a/b/../c.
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
AtomicFile::IsTemporaryName(const std::string& name, std::string* stem)
{
	// The shortest match is 13 bytes: two dots, a one-byte stem and ten random characters. In
	// .a.pcap.ABCDEFGHIJ, 18 bytes long, the second dot is at index 7 and the stem is the 6 bytes
	// a.pcap.
	if (name.size() < kRandomLength + 3 || name[0] != '.'
		|| name[name.size() - kRandomLength - 1] != '.')
		return false;
	for (size_t i = name.size() - kRandomLength; i < name.size(); i++) {
		if (!isalnum(static_cast<unsigned char>(name[i])))
			return false;
	}
	*stem = name.substr(1, name.size() - kRandomLength - 2);
	return true;
}


bool
AtomicFile::CreateTemporary(mode_t mode)
{
	size_t slash = fTarget.rfind('/');
	std::string directory = slash == std::string::npos
		? ""
		: fTarget.substr(0, slash + 1);
	// At most 200 bytes of the name are used, so the new leaf is at most 212 bytes with its dots
	// and random part.
	std::string leaf = fTarget.substr(directory.size(), kTemporaryStem);

	// Never a name that exists, and none another user could guess.
	for (int attempt = 0; attempt < kTemporaryTries; attempt++) {
		uint8 random[kRandomLength];
		if (getrandom(random, sizeof(random), 0) != sizeof(random))
			return false;
		std::string name = directory + "." + leaf + ".";
		for (uint8 byte : random)
			name += kAlphabet[byte % (sizeof(kAlphabet) - 1)];
		fDescriptor = open(name.c_str(),
			O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
		if (fDescriptor >= 0) {
			// Recorded only once O_EXCL has proved the file new, so Abandon never unlinks a file
			// that was there before.
			fTemporary = name;
			return true;
		}
		if (errno != EEXIST)
			return false;
	}
	return false;
}


bool
AtomicFile::Fail(const char* step)
{
	// Reads errno, so it must run before any call that could change it.
	fError = std::string(step) + ": " + strerror(errno);
	return false;
}
