#ifndef RAYDRIFT_CLI_STOP_SIGNALS_H
#define RAYDRIFT_CLI_STOP_SIGNALS_H

#include <signal.h>

// SIGINT, SIGTERM and SIGHUP (a terminal or SSH session that went away) as
// a readable descriptor instead of a handler, so a stop request is seen
// where the command waits and nothing runs inside a signal handler. A
// SIGHUP ignored on entry (nohup) stays ignored. Made before any thread,
// which then inherit the blocked signals; the destructor restores the
// previous mask.
class StopSignals {
public:
	StopSignals();
	~StopSignals();

	// Readable once a stop signal is pending; -1 when none could be made.
	int Descriptor() const;

private:
	StopSignals(const StopSignals&) = delete;
	StopSignals& operator=(const StopSignals&) = delete;

	sigset_t fPrevious;
	int fDescriptor;
};

#endif
