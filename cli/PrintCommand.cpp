/*
 * Prints a capture as rows, streaming one record at a time. Run settles the arguments first and
 * returns kExitUsage for a wrong one before the capture is opened. Print then takes records from
 * WindowCaptureInput, numbers them, applies the filter, decodes what is left and hands four texts
 * per frame to RowFormatter, which writes into the OutputBuffer. On a run to the end, the exit
 * status is settled after the formatter's End and a last flush, because a write error may show up
 * as late as that.
 */
#include "cli/PrintCommand.h"

#include "capture/Packet.h"
#include "capture/filter/FrameFilter.h"
#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/FilterOption.h"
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
	kFormat,
	kFilter
};

const CommandLine::Option kOptions[] = {
	{kHelp, 'h', "help", false},
	{kFormat, 0, "format", true},
	FilterOption::Entry(kFilter),
};

const char kUsage[]
	= "Usage: raydrift-cli print FILE [--format tsv|json|jsonl] [-f EXPR]\n"
	  "\n"
	  "Prints every frame of a capture, or those -f keeps, as the window lists\n"
	  "it: frame number, time in seconds since the first frame, Source,\n"
	  "Destination, Type and Information. FILE is a pcap file with link\n"
	  "type 105, as the window opens it; '-' reads standard input. Other\n"
	  "captures can be turned into one with 'raydrift-cli convert'.\n"
	  "\n"
	  "  --format tsv   one line per frame, columns separated by tabs (default)\n"
	  "  --format json  a JSON array, one object per frame and line; a column\n"
	  "                 the decoder left unset is null\n"
	  "  --format jsonl the same objects, one a line without the array\n"
	  "                 (JSON Lines), each line written at once into a pipe\n"
	  "  -f, --filter EXPR\n"
	  "                 only the frames the capture-filter expression EXPR\n"
	  "                 matches, such as 'wlan type mgt subtype beacon' or\n"
	  "                 'wlan addr2 00:11:22:33:44:55' (see pcap-filter(7));\n"
	  "                 frame numbers and times stay those of the capture\n";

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
	// Help is answered before the other values are checked, so --help beside an unknown format
	// still prints the usage and succeeds.
	if (line.Has(kHelp)) {
		PrintUsage(fOutputDescriptor);
		return kExitSuccess;
	}

	RowFormatter::Format format = RowFormatter::kTsv;
	if (const char* name = line.Value(kFormat)) {
		if (strcmp(name, "json") == 0)
			format = RowFormatter::kJson;
		else if (strcmp(name, "jsonl") == 0)
			format = RowFormatter::kJsonLines;
		else if (strcmp(name, "tsv") != 0) {
			fConsole->Usage("print: unknown format '%s' (tsv, json or jsonl)",
				name);
			return kExitUsage;
		}
	}
	FrameFilter filter;
	if (!FilterOption::Compile(line, kFilter, "print", fConsole, &filter))
		return kExitUsage;
	if (line.Operands().size() != 1) {
		fConsole->Usage(line.Operands().empty() ? "print: no FILE given"
												: "print: one FILE only");
		return kExitUsage;
	}

	return Print(line.Operands()[0], format, filter);
}


void
PrintCommand::PrintUsage(int descriptor)
{
	Console(descriptor).Raw(kUsage);
}


int
PrintCommand::Print(const char* path, RowFormatter::Format format,
	const FrameFilter& filter)
{
	WindowCaptureInput input(fConsole);
	if (!input.Open(path))
		return kExitFailure;

	PacketDecoder decoder;
	std::string error;
	// The decoder is loaded before Begin, so a failure here leaves the output empty, without even
	// the opening bracket of a JSON array.
	if (!decoder.Load(&error)) {
		fConsole->Error("%s", error.c_str());
		return kExitFailure;
	}

	std::unique_ptr<OutputBuffer> output(new OutputBuffer(fOutputDescriptor));
	RowFormatter formatter(format, output.get());
	formatter.Begin();
	// A log pipeline reading JSON Lines takes each frame as it comes.
	bool flushLines = format == RowFormatter::kJsonLines
		&& OutputBuffer::IsPipe(fOutputDescriptor);

	// The window's first-time-stamp latch: the first frame's stamp, 0
	// included.
	int64 firstTimestamp = 0;
	uint64 number = 0;
	uint64 printed = 0;
	CaptureRecord record;
	RecordReader::Result result;
	while ((result = input.Next(&record)) == RecordReader::kRecord) {
		// Frame numbers and times stay those of the whole capture, as the
		// window keeps them for the rows a filter hides.
		number++;
		// Latched before the filter runs: with frame 1 at 10.0 s dropped and frame 2 at 10.5 s
		// kept, the row reads frame 2, time 0.500000.
		if (number == 1)
			firstTimestamp = record.fTimestamp;
		if (!filter.Matches(record.fData, record.fCapturedLength,
				record.fOriginalLength))
			continue;
		BPacket packet(record.fData, record.fCapturedLength, record.fTimestamp);
		// A length that differs from the record's is taken as a failed allocation. End still
		// closes the JSON array, so the rows printed so far stay parseable.
		if (packet.fLength != record.fCapturedLength) {
			formatter.End();
			output->Flush();
			fConsole->Error("%s: record %" PRIu64 ": %s", input.Path(),
				record.fNumber, strerror(ENOMEM));
			return kExitFailure;
		}
		// The window's own arithmetic: extended precision, then float.
		float time = static_cast<float>(
			static_cast<long double>(packet.fTimestamp - firstTimestamp)
			/ kMicrosPerSecond);

		decoder.Decode(&packet);
		// The order has to match kJsonKeys in RowFormatter, which pairs keys and texts by index.
		const char* texts[4] = {
			decoder.Text(kSourceSlot),
			decoder.Text(kDestinationSlot),
			decoder.Text(kTypeSlot),
			decoder.Text(kInformationSlot),
		};
		formatter.Row(number, time, texts);
		printed++;
		if (flushLines)
			output->Flush();
		// A reader that went away is no failure, so this is asked before Failed; a real write
		// error leaves the loop and is reported below, after End and a last Flush.
		if (output->Closed())
			return kExitSuccess;
		if (output->Failed())
			break;
	}

	formatter.End();
	output->Flush();
	// Asked again because rows still buffered may meet the descriptor only in the flush above.
	if (output->Closed())
		return kExitSuccess;
	// A write error wins over a damaged capture: Finish is then not reached.
	if (output->Failed()) {
		fConsole->Error("standard output: %s", strerror(output->Error()));
		return kExitFailure;
	}
	// What became of the frames before a damaged record.
	char before[160];
	// number leaves out the damaged record, since Next did not return kRecord for it. With 5
	// frames read and 1 matched, the text is "of the 5 frames before it, the 1 the filter matched
	// was printed".
	if (!filter.IsSet()) {
		snprintf(before, sizeof(before), "the %s before it %s printed",
			Console::Count(number, "frame", "frames").c_str(),
			number == 1 ? "was" : "were");
	} else {
		snprintf(before, sizeof(before),
			"of the %s before it, the %" PRIu64 " the filter matched %s "
			"printed",
			Console::Count(number, "frame", "frames").c_str(), printed,
			printed == 1 ? "was" : "were");
	}
	return input.Finish(result, number, before) ? kExitSuccess : kExitFailure;
}
