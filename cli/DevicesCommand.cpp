/*
 * Checks the arguments of the devices command, then writes one capture device name per line
 * through an OutputBuffer, while complaints go through the Console. Help and usage mistakes return
 * before any device is looked up.
 */
#include "cli/DevicesCommand.h"

#include "capture/Capture.h"
#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/OutputBuffer.h"

#include <String.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

enum {
	kHelp
};

const CommandLine::Option kOptions[] = {
	{kHelp, 'h', "help", false},
};

const char kUsage[]
	= "Usage: raydrift-cli devices\n"
	  "\n"
	  "Lists the capture devices found under /dev/net, one per line, in the\n"
	  "order the window's start dialog offers them. Each name can be given\n"
	  "to 'raydrift-cli capture'.\n";

}


DevicesCommand::DevicesCommand(int outputDescriptor, Console* console) :
	fOutputDescriptor(outputDescriptor),
	fConsole(console)
{
}


int
DevicesCommand::Run(int argc, const char* const* argv)
{
	CommandLine line(kOptions, std::size(kOptions));
	std::string error;
	if (!line.Parse(argc, argv, &error)) {
		fConsole->Usage("devices: %s", error.c_str());
		return kExitUsage;
	}
	if (line.Has(kHelp)) {
		PrintUsage(fOutputDescriptor);
		return kExitSuccess;
	}
	if (!line.Operands().empty()) {
		fConsole->Usage("devices: takes no operands");
		return kExitUsage;
	}

	// The same discovery the window's Start command makes.
	Capture capture(nullptr);
	std::unique_ptr<OutputBuffer> output(new OutputBuffer(fOutputDescriptor));
	int32 count = 0;
	// The first NULL ends the list, so count is also the number of names written: with two
	// devices, indexes 0 and 1 print and index 2 stops the loop.
	for (; BString* name = capture.GetDevice(count); count++) {
		output->Append(name->String(), strlen(name->String()));
		output->Append("\n", 1);
	}
	// The buffer's destructor does not flush, so names still held would be lost without this call.
	output->Flush();
	if (output->Failed()) {
		fConsole->Error("standard output: %s", strerror(output->Error()));
		return kExitFailure;
	}
	// Finding no device is reported, yet the command still ends with success.
	if (count == 0)
		fConsole->Error("no capture devices found under /dev/net");
	return kExitSuccess;
}


void
DevicesCommand::PrintUsage(int descriptor)
{
	Console(descriptor).Raw(kUsage);
}
