#include "cli/StopSignals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

StopSignals::StopSignals() :
	fDescriptor(-1)
{
	sigset_t stop;
	sigemptyset(&stop);
	sigaddset(&stop, SIGINT);
	sigaddset(&stop, SIGTERM);
	// A blocked signal is queued even when ignored, so taking SIGHUP after
	// nohup would end a capture meant to outlive the session.
	struct sigaction hangUp;
	if (sigaction(SIGHUP, nullptr, &hangUp) == 0
		&& hangUp.sa_handler != SIG_IGN)
		sigaddset(&stop, SIGHUP);
	pthread_sigmask(SIG_BLOCK, &stop, &fPrevious);
	fDescriptor = signalfd(-1, &stop, SFD_CLOEXEC | SFD_NONBLOCK);
	if (fDescriptor < 0)
		pthread_sigmask(SIG_SETMASK, &fPrevious, nullptr);
}


StopSignals::~StopSignals()
{
	if (fDescriptor < 0)
		return;
	// A stop already seen was handled; unblocking must not deliver it
	// again.
	signalfd_siginfo information;
	while (read(fDescriptor, &information, sizeof(information))
		== sizeof(information)) {
	}
	close(fDescriptor);
	pthread_sigmask(SIG_SETMASK, &fPrevious, nullptr);
}


int
StopSignals::Descriptor() const
{
	return fDescriptor;
}
