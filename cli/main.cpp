#include "cli/Tool.h"

#include <csignal>
#include <unistd.h>

int
main(int argc, char** argv)
{
	// A reader that closes the pipe ends the output, not the process: write
	// fails with EPIPE and the command ends quietly.
	signal(SIGPIPE, SIG_IGN);
	// Past a file-size limit, write fails with EFBIG and the command says
	// so and removes its new file, rather than dying with half a file.
	signal(SIGXFSZ, SIG_IGN);
	return Tool(STDOUT_FILENO, STDERR_FILENO).Run(argc, argv);
}
