/*
 * Opens a path without blocking, checks the open descriptor rather than the path, so the file
 * tested is the one read, and then restores blocking reads. A refused file is closed here, leaving
 * the caller nothing to close.
 */
#include "capture/file/InputFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool
InputFile::Open(const char* path, int* descriptor, int64* size,
	std::string* reason)
{
	*descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (*descriptor < 0) {
		if (reason != NULL)
			*reason = strerror(errno);
		return false;
	}

	struct stat status;
	if (fstat(*descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
		close(*descriptor);
		*descriptor = -1;
		if (reason != NULL)
			*reason = "not a regular file";
		return false;
	}
	int flags = fcntl(*descriptor, F_GETFL);
	if (flags >= 0)
		fcntl(*descriptor, F_SETFL, flags & ~O_NONBLOCK);
	*size = status.st_size;
	return true;
}
