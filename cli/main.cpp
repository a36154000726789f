#include "cli/Tool.h"

#include <csignal>
#include <unistd.h>

int
main(int argc, char** argv)
{
	// A reader that closes the pipe ends the output, not the process: write
	// fails with EPIPE and the command ends quietly.
	signal(SIGPIPE, SIG_IGN);
	return Tool(STDOUT_FILENO, STDERR_FILENO).Run(argc, argv);
}
