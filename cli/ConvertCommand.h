#ifndef RAYDRIFT_CLI_CONVERT_COMMAND_H
#define RAYDRIFT_CLI_CONVERT_COMMAND_H

class Console;

// convert IN -w OUT: the 802.11 frames of another tool's capture as a file
// the window opens, written beside OUT and renamed over it once complete.
class ConvertCommand {
public:
	ConvertCommand(int outputDescriptor, Console* console);

	// argv holds the arguments after the command's name. SIGINT and SIGTERM
	// end the conversion without leaving anything behind.
	int Run(int argc, const char* const* argv);
	int Run(int argc, const char* const* argv, int stopDescriptor);

	static void PrintUsage(int descriptor);

private:
	bool ParseOptions(int argc, const char* const* argv, const char** input,
		const char** output, int* status);
	int Convert(const char* inputPath, const char* outputPath,
		int stopDescriptor);

	int fOutputDescriptor;
	Console* fConsole;
};

#endif
