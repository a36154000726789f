#ifndef RAYDRIFT_CLI_DEVICES_COMMAND_H
#define RAYDRIFT_CLI_DEVICES_COMMAND_H

class Console;

// devices: the capture devices, one name per line, in the order the
// window's start dialog offers them.
class DevicesCommand {
public:
	DevicesCommand(int outputDescriptor, Console* console);

	int Run(int argc, const char* const* argv);

	static void PrintUsage(int descriptor);

private:
	int fOutputDescriptor;
	Console* fConsole;
};

#endif
