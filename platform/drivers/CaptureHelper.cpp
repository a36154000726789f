/*
 * Obtains a packet socket by running a separate helper program that sends the descriptor back over
 * a socket pair. Open makes the pair, Spawn starts the child on one end, and TakeAnswer waits for
 * a single message, reaps the child and checks what came. Failures pass through Fail, which keeps
 * the text for Reason and returns B_PERMISSION_DENIED. A received descriptor ends up either with
 * the caller or closed.
 */
#include "CaptureHelper.h"

#include "CaptureHelperProtocol.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char kPathVariable[] = "RAYDRIFT_CAPTURE_HELPER";
// The helper answers at once; one that does not is ended rather than left
// holding the window.
const int kAnswerPatience = 10000;


void
CloseAll(const int* descriptors, size_t count)
{
	for (size_t i = 0; i < count; i++)
		close(descriptors[i]);
}


// The descriptors an SCM_RIGHTS message brought, however many: each one is
// ours to close.
size_t
ReceivedDescriptors(struct msghdr* message, int* descriptors, size_t room)
{
	size_t count = 0;
	for (struct cmsghdr* header = CMSG_FIRSTHDR(message); header != nullptr;
		 header = CMSG_NXTHDR(message, header)) {
		if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS)
			continue;
		// cmsg_len counts the header too. With 4-byte ints, two descriptors leave 8 bytes here and
		// are read at offsets 0 and 4.
		size_t bytes = header->cmsg_len - CMSG_LEN(0);
		for (size_t i = 0; i + sizeof(int) <= bytes && count < room;
			 i += sizeof(int)) {
			memcpy(&descriptors[count++], CMSG_DATA(header) + i, sizeof(int));
		}
	}
	return count;
}

}


CaptureHelper::CaptureHelper()
{
	// secure_getenv: a program that gained privileges runs the installed
	// helper whatever its environment says.
	const char* path = secure_getenv(kPathVariable);
	// A variable that is set but empty counts as unset.
	fPath = path != nullptr && path[0] != '\0'
		? path
		: RAYDRIFT_CAPTURE_HELPER_INSTALL_PATH;
}


const std::string&
CaptureHelper::Path() const
{
	return fPath;
}


const std::string&
CaptureHelper::Reason() const
{
	return fReason;
}


status_t
CaptureHelper::Open(const char* interface, int* capture)
{
	// Reason() speaks of the latest call, so it is empty after a success.
	fReason.clear();
	int ends[2];
	if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
		return Fail(std::string("cannot make a socket pair for the capture "
								"helper: ")
			+ strerror(errno));
	pid_t child = -1;
	int error = Spawn(interface, ends[1], &child);
	// The parent has to drop its copy of the child's end. While it stayed open, a helper that died
	// without answering would not show as end of file, and the poll would run its full time.
	close(ends[1]);
	if (error != 0) {
		close(ends[0]);
		return Fail(SpawnFailure(error));
	}
	status_t status = TakeAnswer(ends[0], child, capture);
	close(ends[0]);
	return status;
}


int
CaptureHelper::Spawn(const char* interface, int end, pid_t* child)
{
	// dup2 onto its own number would leave close-on-exec set.
	int moved = -1;
	if (end == kCaptureHelperChannel) {
		// Asks for a number above the channel's, so that the dup2 in the child copies between two
		// different numbers and leaves the copy without close-on-exec.
		moved = fcntl(end, F_DUPFD_CLOEXEC, kCaptureHelperChannel + 1);
		if (moved < 0)
			return errno;
		end = moved;
	}
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, end, kCaptureHelperChannel);
	// Signals a capturing program blocks (raydrift-cli waits for them on a
	// signalfd) are the helper's to take as usual.
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	sigset_t none;
	sigemptyset(&none);
	posix_spawnattr_setsigmask(&attributes, &none);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

	char name[] = "raydrift-capture-helper";
	char* arguments[] = {name, const_cast<char*>(interface), nullptr};
	char* environment[] = {nullptr};
	// posix_spawn returns the error number itself instead of setting errno, so the clean-up below
	// cannot disturb it.
	int error = posix_spawn(child, fPath.c_str(), &actions, &attributes,
		arguments, environment);
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attributes);
	if (moved >= 0)
		close(moved);
	return error;
}


status_t
CaptureHelper::TakeAnswer(int end, pid_t child, int* capture)
{
	struct pollfd answer = {end, POLLIN, 0};
	int ready;
	do {
		ready = poll(&answer, 1, kAnswerPatience);
	} while (ready < 0 && errno == EINTR);
	// After a timeout or a failed poll the helper may still be running, and the waitpid below
	// would block on it. Its pid cannot have been reused, as it has not been reaped yet.
	if (ready <= 0)
		kill(child, SIGKILL);

	char body[kCaptureHelperReplySize];
	struct iovec vector = {body, sizeof(body)};
	// Room for four descriptors although one is expected: extra ones are then counted, refused and
	// closed.
	alignas(struct cmsghdr) char control[CMSG_SPACE(4 * sizeof(int))];
	struct msghdr message;
	memset(&message, 0, sizeof(message));
	message.msg_iov = &vector;
	message.msg_iovlen = 1;
	message.msg_control = control;
	message.msg_controllen = sizeof(control);
	ssize_t received = -1;
	if (ready > 0) {
		do {
			// Sets close-on-exec as the descriptor arrives, leaving no moment in which another
			// thread's child could inherit it.
			received = recvmsg(end, &message, MSG_CMSG_CLOEXEC);
		} while (received < 0 && errno == EINTR);
	}

	int status = 0;
	pid_t ended;
	// Comes before the first return, so that no outcome leaves a zombie behind.
	do {
		ended = waitpid(child, &status, 0);
	} while (ended < 0 && errno == EINTR);

	int descriptors[4];
	size_t count = received > 0 ? ReceivedDescriptors(&message, descriptors, 4)
								: 0;
	if (ready == 0)
		return Fail("the capture helper " + fPath + " did not answer");
	// A received count of 0 is end of file: the helper ended without a message. If waitpid failed,
	// -1 tells EndFailure that the exit status is unknown.
	if (received <= 0)
		return Fail(EndFailure(ended == child ? status : -1));
	// The first byte is the verdict and the rest is text. At least one byte was received, so the
	// length cannot fall below 0.
	std::string text(body + 1, static_cast<size_t>(received) - 1);
	if (body[0] != static_cast<char>(kCaptureHelperOpened)) {
		CloseAll(descriptors, count);
		return Fail("the capture helper refused: " + text);
	}
	// The truncation flags mean that part of the message or some descriptors did not fit, so the
	// count alone would not be enough.
	if (count != 1 || (message.msg_flags & (MSG_CTRUNC | MSG_TRUNC)) != 0) {
		CloseAll(descriptors, count);
		return Fail("the capture helper answered without one socket");
	}
	int domain = 0;
	socklen_t size = sizeof(domain);
	// Asks the kernel what the descriptor is; the call also fails for one that is no socket at
	// all.
	if (getsockopt(descriptors[0], SOL_SOCKET, SO_DOMAIN, &domain, &size) != 0
		|| domain != AF_PACKET) {
		close(descriptors[0]);
		return Fail("the capture helper handed over something other than a "
					"packet socket");
	}
	*capture = descriptors[0];
	return B_OK;
}


status_t
CaptureHelper::Fail(const std::string& reason)
{
	fReason = reason;
	return B_PERMISSION_DENIED;
}


std::string
CaptureHelper::SpawnFailure(int error) const
{
	std::string reason = "cannot run the capture helper " + fPath + ": "
		+ strerror(error);
	// Only a permission error is explained by group membership; a missing file, for one, keeps the
	// plain text.
	if (error != EACCES && error != EPERM)
		return reason;
	// Most often the user is not (yet) in the group the helper runs for.
	struct stat status;
	if (stat(fPath.c_str(), &status) != 0)
		return reason;
	char buffer[4096];
	struct group entry;
	struct group* found = nullptr;
	if (getgrgid_r(status.st_gid, &entry, buffer, sizeof(buffer), &found) != 0
		|| found == nullptr)
		return reason;
	return reason + "; it runs for members of the group " + entry.gr_name
		+ " only (sudo adduser $USER " + entry.gr_name + ", then log in again)";
}


std::string
CaptureHelper::EndFailure(int status) const
{
	char text[64] = "";
	if (status >= 0 && WIFEXITED(status))
		snprintf(text, sizeof(text), " (exit status %d)", WEXITSTATUS(status));
	else if (status >= 0 && WIFSIGNALED(status))
		snprintf(text, sizeof(text), " (signal %d)", WTERMSIG(status));
	return "the capture helper " + fPath + " ended without an answer" + text;
}
