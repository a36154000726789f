#ifndef RAYDRIFT_CLI_PRINT_COMMAND_H
#define RAYDRIFT_CLI_PRINT_COMMAND_H

class Console;

// print FILE [--format tsv|json]: every frame of a capture the window
// opens, as its six columns, streamed through fixed buffers.
class PrintCommand {
public:
	PrintCommand(int outputDescriptor, Console* console);

	// argv holds the arguments after the command's name.
	int Run(int argc, const char* const* argv);

	static void PrintUsage(int descriptor);

private:
	int Print(const char* path, bool json);

	int fOutputDescriptor;
	Console* fConsole;
};

#endif
