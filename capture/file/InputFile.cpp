#include "capture/file/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

InputFile::Result
InputFile::Open(const char* path, int* descriptor, int64* size)
{
	*descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	if (*descriptor < 0)
		return kCannotOpen;

	struct stat status;
	if (fstat(*descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
		close(*descriptor);
		*descriptor = -1;
		return kNotRegular;
	}
	int flags = fcntl(*descriptor, F_GETFL);
	if (flags >= 0)
		fcntl(*descriptor, F_SETFL, flags & ~O_NONBLOCK);
	*size = status.st_size;
	return kOpened;
}
