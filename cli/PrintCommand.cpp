#include "cli/PrintCommand.h"

#include "capture/Packet.h"
#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/OutputBuffer.h"
#include "cli/PacketDecoder.h"
#include "cli/RowFormatter.h"
#include "cli/WindowCaptureInput.h"
#include "handler/HandlerContract.h"

#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <memory>
#include <string>

namespace {

enum {
	kHelp,
	kFormat
};

const CommandLine::Option kOptions[] = {
	{kHelp, 'h', "help", false},
	{kFormat, 0, "format", true},
};

const char kUsage[]
	= "Usage: raydrift-cli print FILE [--format tsv|json]\n"
	  "\n"
	  "Prints every frame of a capture as the window lists it: frame number,\n"
	  "time in seconds since the first frame, Source, Destination, Type and\n"
	  "Information. FILE is a pcap file with link type 105, as the window\n"
	  "opens it; '-' reads standard input. Other captures can be turned into\n"
	  "one with 'raydrift-cli convert'.\n"
	  "\n"
	  "  --format tsv   one line per frame, columns separated by tabs (default)\n"
	  "  --format json  a JSON array, one object per frame and line; a column\n"
	  "                 the decoder left unset is null\n";

const int64 kMicrosPerSecond = 1000000;

}


PrintCommand::PrintCommand(int outputDescriptor, Console* console) :
	fOutputDescriptor(outputDescriptor),
	fConsole(console)
{
}


int
PrintCommand::Run(int argc, const char* const* argv)
{
	CommandLine line(kOptions, std::size(kOptions));
	std::string error;
	if (!line.Parse(argc, argv, &error)) {
		fConsole->Usage("print: %s", error.c_str());
		return kExitUsage;
	}
	if (line.Has(kHelp)) {
		PrintUsage(fOutputDescriptor);
		return kExitSuccess;
	}

	bool json = false;
	if (const char* format = line.Value(kFormat)) {
		if (strcmp(format, "json") == 0)
			json = true;
		else if (strcmp(format, "tsv") != 0) {
			fConsole->Usage("print: unknown format '%s' (tsv or json)", format);
			return kExitUsage;
		}
	}
	if (line.Operands().size() != 1) {
		fConsole->Usage(line.Operands().empty() ? "print: no FILE given"
												: "print: one FILE only");
		return kExitUsage;
	}

	return Print(line.Operands()[0], json);
}


void
PrintCommand::PrintUsage(int descriptor)
{
	Console(descriptor).Raw(kUsage);
}


int
PrintCommand::Print(const char* path, bool json)
{
	WindowCaptureInput input(fConsole);
	if (!input.Open(path))
		return kExitFailure;

	PacketDecoder decoder;
	std::string error;
	if (!decoder.Load(&error)) {
		fConsole->Error("%s", error.c_str());
		return kExitFailure;
	}

	std::unique_ptr<OutputBuffer> output(new OutputBuffer(fOutputDescriptor));
	RowFormatter formatter(json ? RowFormatter::kJson : RowFormatter::kTsv,
		output.get());
	formatter.Begin();

	// The window's first-time-stamp latch: the first frame's stamp, 0
	// included.
	int64 firstTimestamp = 0;
	uint64 number = 0;
	CaptureRecord record;
	RecordReader::Result result;
	while ((result = input.Next(&record)) == RecordReader::kRecord) {
		BPacket packet(record.fData, record.fCapturedLength, record.fTimestamp);
		if (packet.fLength != record.fCapturedLength) {
			formatter.End();
			output->Flush();
			fConsole->Error("%s: record %" PRIu64 ": %s", input.Path(),
				record.fNumber, strerror(ENOMEM));
			return kExitFailure;
		}
		number++;
		if (number == 1)
			firstTimestamp = packet.fTimestamp;
		// The window's own arithmetic: extended precision, then float.
		float time = static_cast<float>(
			static_cast<long double>(packet.fTimestamp - firstTimestamp)
			/ kMicrosPerSecond);

		decoder.Decode(&packet);
		const char* texts[4] = {
			decoder.Text(kSourceSlot),
			decoder.Text(kDestinationSlot),
			decoder.Text(kTypeSlot),
			decoder.Text(kInformationSlot),
		};
		formatter.Row(number, time, texts);
		if (output->Closed())
			return kExitSuccess;
		if (output->Failed())
			break;
	}

	formatter.End();
	output->Flush();
	if (output->Closed())
		return kExitSuccess;
	if (output->Failed()) {
		fConsole->Error("standard output: %s", strerror(output->Error()));
		return kExitFailure;
	}
	return input.Finish(result, number, "printed") ? kExitSuccess
												   : kExitFailure;
}
