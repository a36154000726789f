// raydrift-capture-helper: the one privileged part of a capture. It opens an
// AF_PACKET raw socket bound to one monitor-mode interface and hands it to
// the program that ran it, then ends. It runs with cap_net_raw from its file
// and only for members of its group, so it trusts nothing it is given: not
// the environment, not descriptors other than its channel, not a name that
// is not plainly an interface's. See CaptureHelperProtocol.h for the reply.

#include "CaptureHelperProtocol.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const char kName[] = "raydrift-capture-helper";

enum {
	kExitOpened = 0,
	kExitRefused = 1,
	// No channel to answer on: the reason goes to standard error only.
	kExitNoChannel = 2
};


// Descriptors 0 to 2 are opened on /dev/null when missing, so that no socket
// opened later takes one of their numbers and gets a message meant for
// standard error.
bool
OpenStandardDescriptors()
{
	for (int descriptor = 0; descriptor <= 2; descriptor++) {
		if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF)
			continue;
		int opened = open("/dev/null", O_RDWR);
		if (opened != descriptor)
			return false;
	}
	return true;
}


bool
IsChannel(int descriptor)
{
	struct stat status;
	if (fstat(descriptor, &status) != 0 || !S_ISSOCK(status.st_mode))
		return false;
	int value = 0;
	socklen_t size = sizeof(value);
	if (getsockopt(descriptor, SOL_SOCKET, SO_DOMAIN, &value, &size) != 0
		|| value != AF_UNIX)
		return false;
	size = sizeof(value);
	return getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &value, &size) == 0
		&& value == SOCK_SEQPACKET;
}


// Sends the one reply, with the socket when there is one.
bool
Reply(unsigned char status, int socket, const char* text)
{
	char body[kCaptureHelperReplySize];
	body[0] = static_cast<char>(status);
	size_t length = strnlen(text, sizeof(body) - 1);
	memcpy(body + 1, text, length);

	struct iovec vector;
	vector.iov_base = body;
	vector.iov_len = length + 1;
	struct msghdr message;
	memset(&message, 0, sizeof(message));
	message.msg_iov = &vector;
	message.msg_iovlen = 1;
	alignas(struct cmsghdr) char control[CMSG_SPACE(sizeof(int))];
	if (socket >= 0) {
		memset(control, 0, sizeof(control));
		message.msg_control = control;
		message.msg_controllen = sizeof(control);
		struct cmsghdr* header = CMSG_FIRSTHDR(&message);
		header->cmsg_level = SOL_SOCKET;
		header->cmsg_type = SCM_RIGHTS;
		header->cmsg_len = CMSG_LEN(sizeof(int));
		memcpy(CMSG_DATA(header), &socket, sizeof(int));
	}
	ssize_t sent;
	do {
		sent = sendmsg(kCaptureHelperChannel, &message, MSG_NOSIGNAL);
	} while (sent < 0 && errno == EINTR);
	return sent == static_cast<ssize_t>(length + 1);
}


__attribute__((format(printf, 1, 2))) int
Refuse(const char* format, ...)
{
	char text[kCaptureHelperReplySize];
	va_list arguments;
	va_start(arguments, format);
	vsnprintf(text, sizeof(text), format, arguments);
	va_end(arguments);
	if (!Reply(kCaptureHelperRefused, -1, text))
		fprintf(stderr, "%s: %s\n", kName, text);
	return kExitRefused;
}


// NULL when the name may be an interface's, else what is wrong with it. The
// kernel also takes other bytes, but a name a user would pick is printable
// ASCII, and anything else is refused rather than reasoned about.
const char*
NameFault(const char* name)
{
	size_t length = strnlen(name, IFNAMSIZ);
	if (length == 0)
		return "the interface name is empty";
	if (length >= IFNAMSIZ)
		return "the interface name is longer than 15 bytes";
	if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
		return "the interface name is a folder's";
	for (const char* c = name; *c != '\0'; c++) {
		if (*c == '/')
			return "the interface name holds a '/'; it is not a path";
		if (*c == ':' || *c <= ' ' || *c > '~')
			return "the interface name holds a character no interface's does";
	}
	return NULL;
}


// The two the monitor-mode bridge reads: bare 802.11 frames, and frames
// behind a radiotap header.
bool
IsMonitorType(int type)
{
	return type == ARPHRD_IEEE80211_RADIOTAP || type == ARPHRD_IEEE80211;
}


// The interface's hardware type, or -1 with errno.
int
HardwareType(const char* name)
{
	int probe = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	if (probe < 0)
		return -1;
	struct ifreq request;
	memset(&request, 0, sizeof(request));
	memcpy(request.ifr_name, name, strlen(name));
	int result = ioctl(probe, SIOCGIFHWADDR, &request);
	int error = errno;
	close(probe);
	errno = error;
	return result == 0 ? request.ifr_hwaddr.sa_family : -1;
}


// Nothing privileged is left to do once the socket is bound.
void
DropCapabilities()
{
	struct __user_cap_header_struct header;
	header.version = _LINUX_CAPABILITY_VERSION_3;
	header.pid = 0;
	struct __user_cap_data_struct data[2];
	memset(data, 0, sizeof(data));
	syscall(SYS_capset, &header, data);
}


int
OpenCapture(const char* name)
{
	unsigned int index = if_nametoindex(name);
	if (index == 0)
		return Refuse("there is no interface %s", name);
	int type = HardwareType(name);
	if (type < 0)
		return Refuse("cannot read the hardware type of %s: %s", name,
			strerror(errno));
	if (!IsMonitorType(type)) {
		return Refuse("%s is not a monitor-mode interface (its hardware type "
					  "is %d, not %d or %d)",
			name, type, ARPHRD_IEEE80211_RADIOTAP, ARPHRD_IEEE80211);
	}

	// Protocol 0 receives nothing until bound, so no frame of another
	// interface slips in first.
	int capture = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
	if (capture < 0) {
		int error = errno;
		if (error == EPERM || error == EACCES) {
			return Refuse("the helper has no cap_net_raw (setcap "
						  "cap_net_raw+ep on it, as root)");
		}
		return Refuse("cannot open a packet socket: %s", strerror(error));
	}
	struct sockaddr_ll address;
	memset(&address, 0, sizeof(address));
	address.sll_family = AF_PACKET;
	address.sll_protocol = htons(ETH_P_ALL);
	address.sll_ifindex = static_cast<int>(index);
	if (bind(capture, reinterpret_cast<struct sockaddr*>(&address),
			sizeof(address))
		!= 0)
		return Refuse("cannot bind to %s: %s", name, strerror(errno));

	// The name was looked at before the bind: what the socket is bound to
	// now is what counts, should the interface have changed in between.
	struct sockaddr_ll bound;
	socklen_t size = sizeof(bound);
	memset(&bound, 0, sizeof(bound));
	if (getsockname(capture, reinterpret_cast<struct sockaddr*>(&bound), &size)
			!= 0
		|| bound.sll_ifindex != static_cast<int>(index)
		|| !IsMonitorType(bound.sll_hatype))
		return Refuse("%s changed while it was being opened", name);

	DropCapabilities();
	char text[64];
	snprintf(text, sizeof(text), "opened %s", name);
	if (!Reply(kCaptureHelperOpened, capture, text)) {
		fprintf(stderr, "%s: cannot hand the socket over: %s\n", kName,
			strerror(errno));
		return kExitNoChannel;
	}
	return kExitOpened;
}

}


int
main(int argc, char** argv)
{
	clearenv();
	if (!OpenStandardDescriptors())
		return kExitNoChannel;
	if (!IsChannel(kCaptureHelperChannel)) {
		fprintf(stderr,
			"%s: descriptor %d is not the Unix socket (SOCK_SEQPACKET) to "
			"answer on; this helper is run by Raydrift, not by hand\n",
			kName, kCaptureHelperChannel);
		return kExitNoChannel;
	}
	// Nothing inherited beyond the channel stays open while privileged.
	close_range(kCaptureHelperChannel + 1, ~0u, 0);

	if (argc != 2)
		return Refuse("expects exactly one argument, the interface name");
	const char* fault = NameFault(argv[1]);
	if (fault != NULL)
		return Refuse("%s", fault);
	return OpenCapture(argv[1]);
}
