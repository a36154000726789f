#ifndef RAYDRIFT_CLI_TOOL_H
#define RAYDRIFT_CLI_TOOL_H

// The program: picks the command from the first argument, or answers
// --help and --version.
class Tool {
public:
	Tool(int outputDescriptor, int errorDescriptor);

	// argv[0] is the program's name, as main gets it.
	int Run(int argc, const char* const* argv);

private:
	int fOutputDescriptor;
	int fErrorDescriptor;
};

#endif
