#ifndef _CAPTURE_HELPER_H
#define _CAPTURE_HELPER_H

#include <SupportDefs.h>

#include <string>

#include <sys/types.h>

// The program's side of raydrift-capture-helper, which opens the packet
// socket for a program that lacks CAP_NET_RAW. The helper is the installed
// one, or the one RAYDRIFT_CAPTURE_HELPER names (the build tree's, for
// tests); it is run with an empty environment and answers over a socket
// pair.
class CaptureHelper {
public:
	CaptureHelper();

	const std::string& Path() const;

	// B_OK with *capture set to an AF_PACKET raw socket bound to the
	// interface, which the caller then owns. Otherwise B_PERMISSION_DENIED
	// and Reason() says why, in a form the user can act on.
	status_t Open(const char* interface, int* capture);
	const std::string& Reason() const;

private:
	// 0 with the helper running on the socket pair's end, or an errno.
	int Spawn(const char* interface, int end, pid_t* child);
	// Reads the helper's one answer on the other end and waits for it.
	status_t TakeAnswer(int end, pid_t child, int* capture);
	status_t Fail(const std::string& reason);
	std::string SpawnFailure(int error) const;
	std::string EndFailure(int status) const;

	std::string fPath;
	std::string fReason;
};

#endif
