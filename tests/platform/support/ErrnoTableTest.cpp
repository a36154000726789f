#include <ErrnoTable.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using ErrnoTable::ErrnoForStatus;
using ErrnoTable::StatusForErrno;

TEST(ErrnoTableTest, CodesMapBothWays)
{
	// Pairs that map into each other both ways.
	struct {
		status_t status;
		int error;
	} pairs[] = {
		{B_OK, 0},
		{B_NO_MEMORY, ENOMEM},
		{B_IO_ERROR, EIO},
		{B_PERMISSION_DENIED, EACCES},
		{B_BAD_VALUE, EINVAL},
		{B_BAD_ADDRESS, EFAULT},
		{B_TIMED_OUT, ETIMEDOUT},
		{B_INTERRUPTED, EINTR},
		{B_WOULD_BLOCK, EAGAIN},
		{B_CANCELED, ECANCELED},
		{B_BUSY, EBUSY},
		{B_UNSUPPORTED, ENOTSUP},
		{B_FILE_ERROR, EBADF},
		{B_ENTRY_NOT_FOUND, ENOENT},
		{B_FILE_EXISTS, EEXIST},
		{B_NAME_TOO_LONG, ENAMETOOLONG},
		{B_NOT_A_DIRECTORY, ENOTDIR},
		{B_IS_A_DIRECTORY, EISDIR},
		{B_DIRECTORY_NOT_EMPTY, ENOTEMPTY},
		{B_DEVICE_FULL, ENOSPC},
		{B_READ_ONLY_DEVICE, EROFS},
		{B_NO_MORE_FDS, EMFILE},
		{B_LINK_LIMIT, ELOOP},
		{B_BUSTED_PIPE, EPIPE},
		{B_DEV_INVALID_IOCTL, ENOTTY},
		{B_DEV_NOT_READY, ENODEV},
	};
	for (const auto& pair : pairs) {
		SCOPED_TRACE(pair.error);
		EXPECT_EQ(pair.error, ErrnoForStatus(pair.status));
		EXPECT_EQ(pair.status, StatusForErrno(pair.error));
	}
}


TEST(ErrnoTableTest, SeveralCodesShareOneCounterpart)
{
	struct {
		status_t status;
		int error;
	} toErrno[] = {
		{B_ERROR, EIO},
		{B_NOT_ALLOWED, EPERM},
		{B_DEV_NO_MEMORY, ENOMEM},
		{B_DEV_TIMEOUT, ETIMEDOUT},
		{B_FILE_NOT_FOUND, ENOENT},
		// Nothing of its own: the generic I/O error.
		{B_BAD_INDEX, EIO},
		{B_MISSING_SYMBOL, EIO},
		// A negated errno, as drivers may return.
		{-EPIPE, EPIPE},
		{-ENXIO, ENXIO},
	}, toStatus[] = {
		{B_PERMISSION_DENIED, EPERM},
		{B_NO_MEMORY, ENOBUFS},
		{B_NO_MORE_FDS, ENFILE},
		{B_DEV_NOT_READY, ENXIO},
		{B_DEV_NOT_READY, ENETDOWN},
		{B_ERROR, EPROTO},
		{B_ERROR, 4242},
	};
	for (const auto& pair : toErrno) {
		SCOPED_TRACE(pair.status);
		EXPECT_EQ(pair.error, ErrnoForStatus(pair.status));
	}
	for (const auto& pair : toStatus) {
		SCOPED_TRACE(pair.error);
		EXPECT_EQ(pair.status, StatusForErrno(pair.error));
	}
}

}
