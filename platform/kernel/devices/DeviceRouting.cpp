// The system's objects are linked with --wrap for open, read, ioctl and
// close; their calls arrive here. Device paths and descriptors go to the
// device manager, everything else to libc as it came, errno included.

#include <DeviceManager.h>

#include <cstdarg>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

extern "C" {

int __wrap_open(const char* path, int flags, ...);
ssize_t __wrap_read(int descriptor, void* buffer, size_t size);
int __wrap_ioctl(int descriptor, unsigned long request, ...);
int __wrap_close(int descriptor);
}


int
__wrap_open(const char* path, int flags, ...)
{
	mode_t mode = 0;
	if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
		va_list arguments;
		va_start(arguments, flags);
		mode = va_arg(arguments, mode_t);
		va_end(arguments);
	}

	int result;
	if (DeviceManager::Default()->Open(path, &result))
		return result;
	return open(path, flags, mode);
}


ssize_t
__wrap_read(int descriptor, void* buffer, size_t size)
{
	ssize_t result;
	if (DeviceManager::Default()->Read(descriptor, buffer, size, &result))
		return result;
	return read(descriptor, buffer, size);
}


int
__wrap_ioctl(int descriptor, unsigned long request, ...)
{
	// Every request this system makes passes at most one argument, a
	// pointer or an integer; both travel in the same register.
	va_list arguments;
	va_start(arguments, request);
	void* argument = va_arg(arguments, void*);
	va_end(arguments);

	int result;
	if (DeviceManager::Default()->Control(descriptor, request, argument,
			&result))
		return result;
	return ioctl(descriptor, request, argument);
}


int
__wrap_close(int descriptor)
{
	int result;
	if (DeviceManager::Default()->Close(descriptor, &result))
		return result;
	return close(descriptor);
}
