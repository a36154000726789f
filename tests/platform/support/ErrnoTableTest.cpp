#include <ErrnoTable.h>

#include <gtest/gtest.h>

#include <cerrno>

namespace {

using ErrnoTable::ErrnoForStatus;
using ErrnoTable::StatusForErrno;

TEST(ErrnoTableTest, EveryCodeFromAnErrnoMapsBackToItself)
{
	// Whatever status an errno becomes turns into an errno that becomes
	// that status again, so a code survives a trip through the routed calls.
	for (int error = 0; error < 200; error++) {
		status_t status = StatusForErrno(error);
		if (status == B_ERROR)
			continue;
		SCOPED_TRACE(error);
		EXPECT_EQ(status, StatusForErrno(ErrnoForStatus(status)));
	}
}


TEST(ErrnoTableTest, CodesWithoutACounterpartOfTheirOwn)
{
	struct {
		status_t status;
		int error;
	} toErrno[] = {
		// B_ERROR is -1, yet no negated EPERM.
		{B_ERROR, EIO},
		{B_NOT_ALLOWED, EPERM},
		{B_PERMISSION_DENIED, EACCES},
		{B_OK, 0},
		{B_BAD_INDEX, EIO},
		// A negated errno, as drivers may return.
		{-EPIPE, EPIPE},
		{-ENXIO, ENXIO},
	}, toStatus[] = {
		{B_PERMISSION_DENIED, EPERM},
		{B_OK, 0},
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
