#include "MonitorBridge.h"

#include "CaptureHelper.h"
#include "RadiotapHeader.h"

#include <ErrnoTable.h>
#include <OS.h>
#include <WirelessDrivers.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <linux/if_packet.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const int kLinkIEEE80211 = 801;
const int kLinkRadiotap = 803;
// Larger than any frame an interface hands over, so none is cut.
const size_t kCaptureSize = 65536;
// Frames taken from the socket per system call when several are queued;
// later reads are served from the batch.
const unsigned int kBatchSize = 16;
// Room for bursts while the reader is busy posting: a limit, not memory the
// kernel takes up front.
const int kReceiveBufferSize = 32 * 1024 * 1024;
// Room for the receive time stamp each frame comes with.
const size_t kControlSize = CMSG_SPACE(sizeof(struct timespec));

// One open interface: its socket, the eventfd Close wakes a waiting read
// with, and the batch of frames taken from the socket, each with the time
// the kernel received it. The descriptors stay open until the port is
// deleted, so a reader still in poll() or recvmmsg() never sees a number
// reused by another file.
class Port : public DeviceHandle {
public:
	Port(const char* interface, int linkType) :
		fInterface(interface),
		fSocket(-1),
		fWake(-1),
		fLinkType(linkType),
		fClosed(false),
		fDelivered(false),
		fFrameTime(0),
		fBuffer(nullptr),
		fCount(0),
		fNext(0),
		fDropped(0)
	{
	}

	~Port() override
	{
		if (fSocket >= 0)
			close(fSocket);
		if (fWake >= 0)
			close(fWake);
		free(fBuffer);
	}

	status_t Init(unsigned int index);

	ssize_t Read(void* buffer, size_t size) override;
	status_t Control(uint32 op, void* data) override;
	status_t Close() override;

private:
	// A socket bound to the interface by the capture helper, for a program
	// without CAP_NET_RAW; the reason it failed goes to standard error.
	status_t OpenThroughHelper(unsigned int index);
	status_t AnswerReady(int32* ready);
	status_t AnswerDropped(uint64* dropped);

	// Waits for frames and takes a batch of them from the socket.
	status_t Receive();
	// One frame of the batch as the caller gets it; 0 when it is skipped.
	ssize_t Deliver(unsigned int index, void* buffer, size_t size);
	// The kernel's receive time of a frame of the batch, or the clock now
	// when it gave none.
	bigtime_t ReceiveTime(unsigned int index);

	const std::string fInterface;
	int fSocket;
	int fWake;
	const int fLinkType;
	std::atomic<bool> fClosed;
	// The frame last delivered, for request 10007: atomic, because a read
	// holds the lock while it waits.
	std::atomic<bool> fDelivered;
	std::atomic<bigtime_t> fFrameTime;
	// Serialises readers sharing the batch.
	std::mutex fLock;
	uint8* fBuffer;
	struct mmsghdr fMessages[kBatchSize];
	struct iovec fVectors[kBatchSize];
	struct sockaddr_ll fSources[kBatchSize];
	alignas(struct cmsghdr) uint8 fControls[kBatchSize][kControlSize];
	unsigned int fCount;
	unsigned int fNext;
	// Reading the kernel's statistics resets them: the total since the
	// open is kept here, under a lock of its own so a control request
	// never waits for a read.
	std::mutex fStatisticsLock;
	uint64 fDropped;
};


bool
ValidInterfaceName(const char* name)
{
	size_t length = strnlen(name, IFNAMSIZ);
	if (length == 0 || length >= IFNAMSIZ)
		return false;
	if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
		return false;
	return strchr(name, '/') == nullptr;
}


status_t
Port::Init(unsigned int index)
{
	fBuffer = static_cast<uint8*>(malloc(kCaptureSize * kBatchSize));
	if (fBuffer == nullptr)
		return B_NO_MEMORY;

	// Protocol 0 receives nothing until bound, so no frame of another
	// interface slips in between socket() and bind().
	fSocket = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, 0);
	bool bound = false;
	if (fSocket < 0) {
		if (errno != EPERM && errno != EACCES)
			return ErrnoTable::StatusForErrno(errno);
		status_t status = OpenThroughHelper(index);
		if (status != B_OK)
			return status;
		bound = true;
	}
	// Without stamps from the kernel, frames take the clock at the read.
	int on = 1;
	setsockopt(fSocket, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof(on));
	int bufferSize = kReceiveBufferSize;
	if (setsockopt(fSocket, SOL_SOCKET, SO_RCVBUFFORCE, &bufferSize,
			sizeof(bufferSize))
		!= 0) {
		setsockopt(fSocket, SOL_SOCKET, SO_RCVBUF, &bufferSize,
			sizeof(bufferSize));
	}

	struct sockaddr_ll address;
	memset(&address, 0, sizeof(address));
	address.sll_family = AF_PACKET;
	address.sll_protocol = htons(ETH_P_ALL);
	address.sll_ifindex = static_cast<int>(index);
	if (!bound
		&& bind(fSocket, reinterpret_cast<struct sockaddr*>(&address),
			   sizeof(address))
			!= 0)
		return ErrnoTable::StatusForErrno(errno);

	fWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
	if (fWake < 0)
		return ErrnoTable::StatusForErrno(errno);
	return B_OK;
}


status_t
Port::OpenThroughHelper(unsigned int index)
{
	CaptureHelper helper;
	int capture = -1;
	std::string reason;
	if (helper.Open(fInterface.c_str(), &capture) == B_OK) {
		// The helper looked the name up on its own: the socket must be
		// bound to the interface this port was opened for.
		struct sockaddr_ll bound;
		socklen_t size = sizeof(bound);
		memset(&bound, 0, sizeof(bound));
		if (getsockname(capture, reinterpret_cast<struct sockaddr*>(&bound),
				&size)
				== 0
			&& bound.sll_ifindex == static_cast<int>(index)) {
			fSocket = capture;
			return B_OK;
		}
		close(capture);
		reason = "the capture helper's socket is bound to another interface";
	} else {
		reason = helper.Reason();
	}
	fprintf(stderr, "%s: %s/%s: capturing needs CAP_NET_RAW, and %s\n",
		program_invocation_short_name, B_MONITOR_BRIDGE_DRIVER_NAME,
		fInterface.c_str(), reason.c_str());
	return B_PERMISSION_DENIED;
}


ssize_t
Port::Read(void* buffer, size_t size)
{
	if (fClosed.load(std::memory_order_acquire))
		return B_FILE_ERROR;
	std::lock_guard<std::mutex> lock(fLock);

	while (true) {
		if (fClosed.load(std::memory_order_acquire))
			return B_FILE_ERROR;

		if (fNext < fCount) {
			ssize_t count = Deliver(fNext++, buffer, size);
			if (count > 0)
				return count;
			continue;
		}

		status_t status = Receive();
		if (status != B_OK)
			return status;
	}
}


status_t
Port::Control(uint32 op, void* data)
{
	if (op != B_CAPTURE_READY_REQUEST && op != B_FRAME_TIME_REQUEST
		&& op != B_DROPPED_FRAMES_REQUEST)
		return B_DEV_INVALID_IOCTL;
	if (data == nullptr)
		return B_BAD_ADDRESS;
	if (op == B_FRAME_TIME_REQUEST) {
		if (!fDelivered.load(std::memory_order_acquire))
			return B_NOT_ALLOWED;
		*static_cast<bigtime_t*>(data) = fFrameTime.load(
			std::memory_order_relaxed);
		return B_OK;
	}
	if (op == B_CAPTURE_READY_REQUEST)
		return AnswerReady(static_cast<int32*>(data));
	return AnswerDropped(static_cast<uint64*>(data));
}


status_t
Port::AnswerReady(int32* ready)
{
	*ready = 0;
	if (!fClosed.load(std::memory_order_acquire)) {
		struct ifreq request;
		memset(&request, 0, sizeof(request));
		strncpy(request.ifr_name, fInterface.c_str(), IFNAMSIZ - 1);
		if (ioctl(fSocket, SIOCGIFFLAGS, &request) == 0
			&& (request.ifr_flags & IFF_UP) != 0)
			*ready = 1;
	}
	return B_OK;
}


status_t
Port::AnswerDropped(uint64* dropped)
{
	std::lock_guard<std::mutex> lock(fStatisticsLock);
	// Frames the kernel could not queue for the socket, its buffer full.
	struct tpacket_stats statistics;
	socklen_t size = sizeof(statistics);
	if (getsockopt(fSocket, SOL_PACKET, PACKET_STATISTICS, &statistics, &size)
		!= 0)
		return ErrnoTable::StatusForErrno(errno);
	fDropped += statistics.tp_drops;
	*dropped = fDropped;
	return B_OK;
}


status_t
Port::Close()
{
	fClosed.store(true, std::memory_order_release);
	uint64_t one = 1;
	if (write(fWake, &one, sizeof(one)) < 0)
		return B_IO_ERROR;
	return B_OK;
}


status_t
Port::Receive()
{
	fCount = 0;
	fNext = 0;
	while (true) {
		for (unsigned int i = 0; i < kBatchSize; i++) {
			fVectors[i].iov_base = fBuffer + i * kCaptureSize;
			fVectors[i].iov_len = kCaptureSize;
			memset(&fMessages[i], 0, sizeof(fMessages[i]));
			fMessages[i].msg_hdr.msg_name = &fSources[i];
			fMessages[i].msg_hdr.msg_namelen = sizeof(fSources[i]);
			fMessages[i].msg_hdr.msg_iov = &fVectors[i];
			fMessages[i].msg_hdr.msg_iovlen = 1;
			fMessages[i].msg_hdr.msg_control = fControls[i];
			fMessages[i].msg_hdr.msg_controllen = sizeof(fControls[i]);
		}
		// MSG_TRUNC makes each length the frame's own, even when longer
		// than its buffer.
		int received = recvmmsg(fSocket, fMessages, kBatchSize,
			MSG_DONTWAIT | MSG_TRUNC, nullptr);
		if (received > 0) {
			fCount = static_cast<unsigned int>(received);
			return B_OK;
		}
		if (received < 0 && errno == EINTR)
			continue;
		if (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
			return ErrnoTable::StatusForErrno(errno);

		// Nothing queued: wait for a frame or for Close().
		struct pollfd waits[2];
		waits[0].fd = fSocket;
		waits[0].events = POLLIN;
		waits[1].fd = fWake;
		waits[1].events = POLLIN;
		if (poll(waits, 2, -1) < 0 && errno != EINTR)
			return ErrnoTable::StatusForErrno(errno);
		if ((waits[1].revents & POLLIN) != 0
			|| fClosed.load(std::memory_order_acquire))
			return B_FILE_ERROR;
	}
}


ssize_t
Port::Deliver(unsigned int index, void* buffer, size_t size)
{
	if (fSources[index].sll_pkttype == PACKET_OUTGOING)
		return 0;
	// A frame longer than its buffer has lost its end, and with it a
	// flagged FCS: drop it rather than deliver a wrong one.
	size_t length = fMessages[index].msg_len;
	if (length > kCaptureSize)
		return 0;

	const uint8* frame = fBuffer + index * kCaptureSize;
	if (fLinkType == kLinkRadiotap) {
		RadiotapHeader header;
		if (!header.Parse(frame, length))
			return 0;
		length = header.FrameLength(length);
		frame += header.Length();
	}

	size_t count = length < size ? length : size;
	memcpy(buffer, frame, count);
	fFrameTime.store(ReceiveTime(index), std::memory_order_relaxed);
	fDelivered.store(true, std::memory_order_release);
	return static_cast<ssize_t>(count);
}


bigtime_t
Port::ReceiveTime(unsigned int index)
{
	struct msghdr* header = &fMessages[index].msg_hdr;
	for (struct cmsghdr* control = CMSG_FIRSTHDR(header); control != nullptr;
		 control = CMSG_NXTHDR(header, control)) {
		if (control->cmsg_level != SOL_SOCKET
			|| control->cmsg_type != SCM_TIMESTAMPNS
			|| control->cmsg_len < CMSG_LEN(sizeof(struct timespec)))
			continue;
		struct timespec stamp;
		memcpy(&stamp, CMSG_DATA(control), sizeof(stamp));
		return static_cast<bigtime_t>(stamp.tv_sec) * 1000000
			+ stamp.tv_nsec / 1000;
	}
	return real_time_clock_usecs();
}

}


MonitorBridge::MonitorBridge(const char* netRoot) :
	fNetRoot(netRoot)
{
}


MonitorBridge::~MonitorBridge()
{
}


const char*
MonitorBridge::Name() const
{
	return B_MONITOR_BRIDGE_DRIVER_NAME;
}


std::vector<std::string>
MonitorBridge::PublishDevices()
{
	std::vector<std::string> entries;
	DIR* directory = opendir(fNetRoot.c_str());
	if (directory == nullptr)
		return entries;
	while (struct dirent* entry = readdir(directory)) {
		if (!ValidInterfaceName(entry->d_name))
			continue;
		int type = LinkType(entry->d_name);
		if (type == kLinkIEEE80211 || type == kLinkRadiotap)
			entries.push_back(entry->d_name);
	}
	closedir(directory);
	std::sort(entries.begin(), entries.end());
	return entries;
}


status_t
MonitorBridge::Open(const char* device, std::unique_ptr<DeviceHandle>* handle)
{
	if (device == nullptr || handle == nullptr)
		return B_BAD_VALUE;
	if (!ValidInterfaceName(device))
		return B_ENTRY_NOT_FOUND;
	int type = LinkType(device);
	if (type != kLinkIEEE80211 && type != kLinkRadiotap)
		return B_ENTRY_NOT_FOUND;
	unsigned int index = if_nametoindex(device);
	if (index == 0)
		return B_ENTRY_NOT_FOUND;

	std::unique_ptr<Port> port(new (std::nothrow) Port(device, type));
	if (!port)
		return B_NO_MEMORY;
	status_t status = port->Init(index);
	if (status != B_OK)
		return status;
	*handle = std::move(port);
	return B_OK;
}


int
MonitorBridge::LinkType(const char* interface) const
{
	std::string path = fNetRoot + "/" + interface + "/type";
	int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
	if (descriptor < 0)
		return -1;
	char text[16];
	ssize_t count = read(descriptor, text, sizeof(text) - 1);
	close(descriptor);
	if (count <= 0)
		return -1;
	text[count] = '\0';
	char* end = nullptr;
	long type = strtol(text, &end, 10);
	if (end == text)
		return -1;
	return static_cast<int>(type);
}
