/*
 * Dispatches the command line. Run picks the action from argv[1] alone, answers help and version
 * itself, and passes what follows to the command's own Run, whose exit status it returns
 * unchanged. Usage text and version go to the output descriptor, where they can be piped;
 * complaints go through a Console on the error descriptor, which the commands borrow by pointer
 * for the length of their run.
 */
#include "cli/Tool.h"

#include "cli/CaptureCommand.h"
#include "cli/Console.h"
#include "cli/ConvertCommand.h"
#include "cli/DevicesCommand.h"
#include "cli/ExitStatus.h"
#include "cli/PrintCommand.h"
#include "cli/ShowCommand.h"

#include <cstring>

namespace {

const char kUsage[]
	= "Usage: raydrift-cli COMMAND [ARGUMENTS]\n"
	  "\n"
	  "Captures, prints, shows and converts IEEE 802.11 captures from a\n"
	  "terminal, with the capture, device and decoder code of the Raydrift\n"
	  "window.\n"
	  "\n"
	  "Commands:\n"
	  "  devices                            list the capture devices\n"
	  "  capture DEVICE -w FILE [-c COUNT] [-a SECONDS] [-b RING] [-f EXPR]\n"
	  "                                     capture frames into a pcap file,\n"
	  "                                     or a ring of them\n"
	  "  print FILE [--format tsv|json|jsonl] [-f EXPR]\n"
	  "                                     print the decoded frames of a capture\n"
	  "  show FILE [-n N]... [--format text|json]\n"
	  "                                     show every field of its frames\n"
	  "  convert IN -w OUT                  turn another tool's capture into one\n"
	  "                                     the window opens\n"
	  "\n"
	  "-f EXPR keeps the frames a capture-filter expression matches.\n"
	  "'raydrift-cli COMMAND --help' describes a command. Exit status: 0 on\n"
	  "success, 1 on failure, 2 on bad usage.\n";

}


Tool::Tool(int outputDescriptor, int errorDescriptor) :
	fOutputDescriptor(outputDescriptor),
	fErrorDescriptor(errorDescriptor)
{
}


int
Tool::Run(int argc, const char* const* argv)
{
	Console console(fErrorDescriptor);
	if (argc < 2) {
		console.Usage("no command given");
		return kExitUsage;
	}

	const char* command = argv[1];
	// Drops the program's name and the command: for "raydrift-cli print a.pcap -f x" count is 3
	// and arguments starts at a.pcap. The check above keeps count from going below 0.
	int count = argc - 2;
	const char* const* arguments = argv + 2;
	// Only the first argument counts here; "print --help" goes on to PrintCommand.
	if (strcmp(command, "--help") == 0 || strcmp(command, "-h") == 0
		|| strcmp(command, "help") == 0) {
		Console(fOutputDescriptor).Raw(kUsage);
		return kExitSuccess;
	}
	if (strcmp(command, "--version") == 0) {
		// The literals are joined at compile time, so RAYDRIFT_VERSION has to be defined as a
		// string literal.
		Console(fOutputDescriptor).Raw("raydrift-cli " RAYDRIFT_VERSION "\n");
		return kExitSuccess;
	}
	if (strcmp(command, "devices") == 0)
		return DevicesCommand(fOutputDescriptor, &console)
			.Run(count, arguments);
	if (strcmp(command, "capture") == 0)
		return CaptureCommand(fOutputDescriptor, &console)
			.Run(count, arguments);
	if (strcmp(command, "print") == 0)
		return PrintCommand(fOutputDescriptor, &console).Run(count, arguments);
	if (strcmp(command, "show") == 0)
		return ShowCommand(fOutputDescriptor, &console).Run(count, arguments);
	if (strcmp(command, "convert") == 0)
		return ConvertCommand(fOutputDescriptor, &console)
			.Run(count, arguments);

	// An empty command has the terminator as its first character and is reported as an unknown
	// command.
	if (command[0] == '-')
		console.Usage("unknown option '%s'", command);
	else
		console.Usage("unknown command '%s'", command);
	return kExitUsage;
}
