/*
 * Starts the capture helper with one end of a socket pair as its channel descriptor, then collects
 * its standard error, exit status and reply. The order matters: the error pipe is drained to its
 * end, the child is reaped, and only then is the reply read without waiting. Received descriptors
 * belong to the object, whose destructor closes them.
 */
#include "tests/helper/HelperRun.h"

#include "helper/CaptureHelperProtocol.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns the descriptor meant for the helper, or -1 for none, and sets ours only for the socket
// kinds. The caller closes both.
int
ChannelEnd(HelperChannel channel, int* ours)
{
	*ours = -1;
	if (channel == kChannelFile)
		return open("/dev/null", O_RDWR | O_CLOEXEC);
	if (channel == kChannelNone)
		return -1;
	int ends[2];
	int type = channel == kChannelSeqPacket ? SOCK_SEQPACKET : SOCK_STREAM;
	if (socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, ends) != 0)
		return -1;
	*ours = ends[0];
	return ends[1];
}

}


HelperRun::HelperRun(const std::vector<std::string>& arguments,
	HelperChannel channel) :
	fAnswered(false),
	fStatus(0xff),
	fWaitStatus(-1)
{
	int ours = -1;
	int theirs = ChannelEnd(channel, &ours);
	int errors[2];
	if (pipe2(errors, O_CLOEXEC) != 0)
		return;

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (theirs >= 0)
		posix_spawn_file_actions_adddup2(&actions, theirs,
			kCaptureHelperChannel);
	else
		posix_spawn_file_actions_addclose(&actions, kCaptureHelperChannel);
	// Duplicates made here lose the close-on-exec flag, so the helper inherits only these and not
	// the originals.
	posix_spawn_file_actions_adddup2(&actions, errors[1], 2);

	std::vector<char*> argv;
	std::string name = "raydrift-capture-helper";
	argv.push_back(name.data());
	std::vector<std::string> copies(arguments);
	for (std::string& argument : copies)
		argv.push_back(argument.data());
	argv.push_back(nullptr);
	// An empty environment, so nothing set for the test run can influence the helper.
	char* environment[] = {nullptr};

	pid_t child = -1;
	int error = posix_spawn(&child, RAYDRIFT_CAPTURE_HELPER_BUILT, &actions,
		nullptr, argv.data(), environment);
	posix_spawn_file_actions_destroy(&actions);
	// While this process holds a write end, the read loop below would never see the end of the
	// pipe.
	close(errors[1]);
	if (theirs >= 0)
		close(theirs);
	if (error == 0) {
		char buffer[512];
		ssize_t count;
		while ((count = read(errors[0], buffer, sizeof(buffer))) > 0
			|| (count < 0 && errno == EINTR)) {
			if (count > 0)
				fError.append(buffer, static_cast<size_t>(count));
		}
		while (waitpid(child, &fWaitStatus, 0) < 0 && errno == EINTR) {
		}
	}
	close(errors[0]);

	if (ours >= 0) {
		// Room beyond the largest reply, so an overlong one shows up instead of being cut to size.
		char body[kCaptureHelperReplySize + 16];
		struct iovec vector = {body, sizeof(body)};
		alignas(struct cmsghdr) char control[CMSG_SPACE(8 * sizeof(int))];
		struct msghdr message;
		memset(&message, 0, sizeof(message));
		message.msg_iov = &vector;
		message.msg_iovlen = 1;
		message.msg_control = control;
		message.msg_controllen = sizeof(control);
		// The helper has exited by now, so a reply is either queued already or will never come.
		ssize_t received = recvmsg(ours, &message,
			MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
		if (received > 0) {
			fAnswered = true;
			fStatus = static_cast<unsigned char>(body[0]);
			fText.assign(body + 1, static_cast<size_t>(received) - 1);
			for (struct cmsghdr* header = CMSG_FIRSTHDR(&message);
				 header != nullptr; header = CMSG_NXTHDR(&message, header)) {
				if (header->cmsg_type != SCM_RIGHTS)
					continue;
				// What remains after the header is the descriptor array: two descriptors leave 8
				// bytes and so two rounds.
				size_t bytes = header->cmsg_len - CMSG_LEN(0);
				for (size_t i = 0; i + sizeof(int) <= bytes; i += sizeof(int)) {
					int descriptor;
					memcpy(&descriptor, CMSG_DATA(header) + i, sizeof(int));
					fDescriptors.push_back(descriptor);
				}
			}
		}
		close(ours);
	}
}


HelperRun::~HelperRun()
{
	for (int descriptor : fDescriptors)
		close(descriptor);
}
