#include <ErrnoTable.h>

#include <cerrno>

namespace {

struct Pair {
	status_t fStatus;
	int fErrno;
};

// Looked up from either side, the first pair that matches wins: a status
// listed twice maps to its first errno, an errno listed twice to its first
// status.
const Pair kPairs[] = {
	{B_OK, 0},
	{B_NO_MEMORY, ENOMEM},
	{B_NO_MEMORY, ENOBUFS},
	{B_DEV_NO_MEMORY, ENOMEM},
	{B_IO_ERROR, EIO},
	{B_ERROR, EIO},
	{B_PERMISSION_DENIED, EACCES},
	{B_PERMISSION_DENIED, EPERM},
	{B_NOT_ALLOWED, EPERM},
	{B_BAD_VALUE, EINVAL},
	{B_BAD_ADDRESS, EFAULT},
	{B_TIMED_OUT, ETIMEDOUT},
	{B_DEV_TIMEOUT, ETIMEDOUT},
	{B_INTERRUPTED, EINTR},
	{B_WOULD_BLOCK, EAGAIN},
	{B_CANCELED, ECANCELED},
	{B_BUSY, EBUSY},
	{B_UNSUPPORTED, ENOTSUP},
	{B_FILE_ERROR, EBADF},
	{B_ENTRY_NOT_FOUND, ENOENT},
	{B_FILE_NOT_FOUND, ENOENT},
	{B_FILE_EXISTS, EEXIST},
	{B_NAME_TOO_LONG, ENAMETOOLONG},
	{B_NOT_A_DIRECTORY, ENOTDIR},
	{B_IS_A_DIRECTORY, EISDIR},
	{B_DIRECTORY_NOT_EMPTY, ENOTEMPTY},
	{B_DEVICE_FULL, ENOSPC},
	{B_READ_ONLY_DEVICE, EROFS},
	{B_NO_MORE_FDS, EMFILE},
	{B_NO_MORE_FDS, ENFILE},
	{B_LINK_LIMIT, ELOOP},
	{B_BUSTED_PIPE, EPIPE},
	{B_DEV_INVALID_IOCTL, ENOTTY},
	{B_DEV_NOT_READY, ENODEV},
	{B_DEV_NOT_READY, ENXIO},
	{B_DEV_NOT_READY, ENETDOWN},
};

// Larger than any errno; the platform's own codes lie far below.
const int kErrnoLimit = 4096;

}


status_t
ErrnoTable::StatusForErrno(int error)
{
	for (const Pair& pair : kPairs) {
		if (pair.fErrno == error)
			return pair.fStatus;
	}
	return B_ERROR;
}


int
ErrnoTable::ErrnoForStatus(status_t status)
{
	for (const Pair& pair : kPairs) {
		if (pair.fStatus == status)
			return pair.fErrno;
	}
	if (status < 0 && status > -kErrnoLimit)
		return -status;
	return EIO;
}
