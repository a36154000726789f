#ifndef RAYDRIFT_CLI_PRINT_COMMAND_H
#define RAYDRIFT_CLI_PRINT_COMMAND_H

#include "cli/RowFormatter.h"

class Console;
class FrameFilter;

// print FILE [--format tsv|json|jsonl] [-f EXPR]: every frame of a capture
// the window opens, or those the filter matches, as its six columns,
// streamed through fixed buffers.
class PrintCommand {
public:
	PrintCommand(int outputDescriptor, Console* console);

	// argv holds the arguments after the command's name.
	int Run(int argc, const char* const* argv);

	static void PrintUsage(int descriptor);

private:
	int Print(const char* path, RowFormatter::Format format,
		const FrameFilter& filter);

	int fOutputDescriptor;
	Console* fConsole;
};

#endif
