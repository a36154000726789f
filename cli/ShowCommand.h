#ifndef RAYDRIFT_CLI_SHOW_COMMAND_H
#define RAYDRIFT_CLI_SHOW_COMMAND_H

#include <SupportDefs.h>

#include <vector>

class Console;
class FrameFilter;

// show FILE [-n N]... [--format text|json] [-f EXPR]: the details of the frames of a
// capture the window opens, every field the decoder add-on finds in them.
class ShowCommand {
public:
	ShowCommand(int outputDescriptor, Console* console);

	// argv holds the arguments after the command's name.
	int Run(int argc, const char* const* argv);

	static void PrintUsage(int descriptor);

private:
	// numbers: the frames to show in ascending order, empty for all; of
	// those, the ones filter matches (all while it is unset).
	int Show(const char* path, bool json, const std::vector<uint64>& numbers,
		const FrameFilter& filter);

	int fOutputDescriptor;
	Console* fConsole;
};

#endif
