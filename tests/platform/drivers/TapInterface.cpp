/*
 * Creates a TAP interface with a chosen link type and feeds frames into it. The constructor runs
 * the steps in order: open the tun device, name the interface, set its link type, bring it up, and
 * probe for a raw socket. The first step that fails records a reason through Fail and ends
 * construction, and IsReady reports whether one was recorded.
 */
#include "TapInterface.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <linux/if.h>
#include <linux/if_tun.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int sTapCount = 0;

}


TapInterface::TapInterface(int linkType) :
	fDescriptor(-1)
{
	char name[IFNAMSIZ];
	// The counter keeps names apart within one process, the process id between processes. The
	// remainder limits the id to five digits, to fit IFNAMSIZ.
	snprintf(name, sizeof(name), "rdtap%d.%d",
		static_cast<int>(getpid() % 100000), sTapCount++);
	fName = name;

	fDescriptor = open("/dev/net/tun", O_RDWR | O_CLOEXEC);
	if (fDescriptor < 0) {
		Fail("open /dev/net/tun");
		return;
	}
	struct ifreq request;
	memset(&request, 0, sizeof(request));
	// IFF_NO_PI drops the 4-byte prefix of packet information, so Write passes bare frames.
	request.ifr_flags = IFF_TAP | IFF_NO_PI;
	memcpy(request.ifr_name, name, sizeof(request.ifr_name));
	if (ioctl(fDescriptor, TUNSETIFF, &request) < 0) {
		Fail("TUNSETIFF");
		return;
	}
	if (ioctl(fDescriptor, TUNSETLINK, static_cast<unsigned long>(linkType))
		< 0) {
		Fail("TUNSETLINK");
		return;
	}
	if (!SetUp(true)) {
		Fail("SIOCSIFFLAGS");
		return;
	}

	// Reading it back takes a raw packet socket.
	int probe = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
	if (probe < 0) {
		Fail("AF_PACKET socket");
		return;
	}
	close(probe);
}


TapInterface::~TapInterface()
{
	if (fDescriptor >= 0)
		close(fDescriptor);
}


bool
TapInterface::IsReady() const
{
	return fFailure.empty();
}


const std::string&
TapInterface::Failure() const
{
	return fFailure;
}


const std::string&
TapInterface::Name() const
{
	return fName;
}


bool
TapInterface::Write(const std::vector<uint8>& frame)
{
	return write(fDescriptor, frame.data(), frame.size())
		== static_cast<ssize_t>(frame.size());
}


bool
TapInterface::SetUp(bool up)
{
	int control = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	if (control < 0)
		return false;
	struct ifreq request;
	memset(&request, 0, sizeof(request));
	snprintf(request.ifr_name, sizeof(request.ifr_name), "%s", fName.c_str());
	// The current flags are fetched first, so that the change touches IFF_UP alone.
	bool done = ioctl(control, SIOCGIFFLAGS, &request) == 0;
	if (done) {
		if (up)
			request.ifr_flags |= IFF_UP;
		else
			request.ifr_flags &= ~IFF_UP;
		done = ioctl(control, SIOCSIFFLAGS, &request) == 0;
	}
	close(control);
	return done;
}


bool
TapInterface::Fail(const char* step)
{
	// Saved first, because building the string may change errno.
	int error = errno;
	fFailure = std::string(step) + ": " + strerror(error);
	if (error == EPERM || error == EACCES) {
		fFailure += strcmp(step, "AF_PACKET socket") == 0
			? " (needs CAP_NET_RAW)"
			: " (needs CAP_NET_ADMIN)";
	}
	return false;
}
