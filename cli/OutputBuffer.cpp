/*
 * Drains the text that Append collects to the descriptor and tells a closed reader from a real
 * error. Either one stops output for good.
 */
#include "cli/OutputBuffer.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

OutputBuffer::OutputBuffer(int descriptor) :
	fDescriptor(descriptor),
	fUsed(0),
	fStopped(false),
	fClosed(false),
	fError(0)
{
}


OutputBuffer::~OutputBuffer()
{
}


bool
OutputBuffer::Flush()
{
	if (fStopped)
		return false;
	// One write may take only part: of 100 bytes, 60 taken leaves the last 40 for the next round.
	size_t done = 0;
	while (done < fUsed) {
		ssize_t written = write(fDescriptor, fBuffer + done, fUsed - done);
		if (written < 0 && errno == EINTR)
			continue;
		if (written <= 0) {
			// A write that returns 0 sets no errno, so EIO stands in for it.
			if (written < 0 && errno == EPIPE)
				fClosed = true;
			else
				fError = written < 0 ? errno : EIO;
			fStopped = true;
			fUsed = 0;
			return false;
		}
		done += written;
	}
	fUsed = 0;
	return true;
}


bool
OutputBuffer::IsPipe(int descriptor)
{
	struct stat status;
	return fstat(descriptor, &status) == 0
		&& (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}


bool
OutputBuffer::Closed() const
{
	return fClosed;
}


bool
OutputBuffer::Failed() const
{
	return fError != 0;
}


int
OutputBuffer::Error() const
{
	return fError;
}
