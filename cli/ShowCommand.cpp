/*
 * Writes the decoded fields of chosen frames. Run turns repeated -n values into a sorted list
 * without duplicates, and Show relies on that order: it reads the capture once from the start and
 * compares the running frame number with the next wanted one. Frames that pass this and the filter
 * go to DetailsFormatter with the add-on's details function. A failed write, damage in the capture
 * and a frame number beyond its end are told apart after the loop.
 */
#include "cli/ShowCommand.h"

#include "capture/filter/FrameFilter.h"
#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/DetailsFormatter.h"
#include "cli/ExitStatus.h"
#include "cli/FilterOption.h"
#include "cli/OutputBuffer.h"
#include "cli/PacketDecoder.h"
#include "cli/WindowCaptureInput.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstring>
#include <memory>
#include <string>

namespace {

enum {
	kHelp,
	kFormat,
	kNumber,
	kFilter
};

const CommandLine::Option kOptions[] = {
	{kHelp, 'h', "help", false},
	{kFormat, 0, "format", true},
	{kNumber, 'n', "frame", true},
	FilterOption::Entry(kFilter),
};

const char kUsage[]
	= "Usage: raydrift-cli show FILE [-n N]... [--format text|json] [-f EXPR]\n"
	  "\n"
	  "Shows every field the 802.11 decoder finds in the frames of a\n"
	  "capture: frame control and its flags, duration, addresses by role,\n"
	  "sequence numbers, QoS and HT control, fixed fields and information\n"
	  "elements. Fields carry display-filter names (wlan.fc.retry, wlan.ssid).\n"
	  "FILE is a pcap file with link type 105, as the window opens it; '-'\n"
	  "reads standard input.\n"
	  "\n"
	  "  -n N, --frame N  show frame N (counted from 1); may be repeated\n"
	  "  -f, --filter EXPR\n"
	  "                   only the frames the capture-filter expression EXPR\n"
	  "                   matches (see pcap-filter(7)); with -n, those of\n"
	  "                   the frames named that it matches\n"
	  "  --format text    an indented tree of labels per frame (default)\n"
	  "  --format json    a JSON array, one object per frame and line:\n"
	  "                   {\"frame\", \"time\", \"fields\": [{\"name\", \"label\",\n"
	  "                   \"value\", \"offset\", \"length\", \"children\"}]}\n";

}


ShowCommand::ShowCommand(int outputDescriptor, Console* console) :
	fOutputDescriptor(outputDescriptor),
	fConsole(console)
{
}


int
ShowCommand::Run(int argc, const char* const* argv)
{
	CommandLine line(kOptions, std::size(kOptions));
	std::string error;
	if (!line.Parse(argc, argv, &error)) {
		fConsole->Usage("show: %s", error.c_str());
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
		else if (strcmp(format, "text") != 0) {
			fConsole->Usage("show: unknown format '%s' (text or json)", format);
			return kExitUsage;
		}
	}
	std::vector<uint64> numbers;
	for (const char* text : line.Values(kNumber)) {
		uint64 number;
		if (!CommandLine::ParseCount(text, &number)) {
			fConsole->Usage("show: -n takes a frame number from 1, not '%s'",
				text);
			return kExitUsage;
		}
		numbers.push_back(number);
	}
	FrameFilter filter;
	if (!FilterOption::Compile(line, kFilter, "show", fConsole, &filter))
		return kExitUsage;
	// -n 7 -n 3 -n 7 becomes 3, 7. Out of order, or with the second 7 left in, Show would wait for
	// a number it has already passed and read on to the end.
	std::sort(numbers.begin(), numbers.end());
	numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());

	if (line.Operands().size() != 1) {
		fConsole->Usage(line.Operands().empty() ? "show: no FILE given"
												: "show: one FILE only");
		return kExitUsage;
	}
	return Show(line.Operands()[0], json, numbers, filter);
}


void
ShowCommand::PrintUsage(int descriptor)
{
	Console(descriptor).Raw(kUsage);
}


int
ShowCommand::Show(const char* path, bool json,
	const std::vector<uint64>& numbers, const FrameFilter& filter)
{
	WindowCaptureInput input(fConsole);
	if (!input.Open(path))
		return kExitFailure;

	// The add-on is bound as print binds it; its row decoder goes unused.
	PacketDecoder decoder;
	std::string error;
	if (!decoder.Load(&error)) {
		fConsole->Error("%s", error.c_str());
		return kExitFailure;
	}
	decode_frame_details_func details = decoder.Details();

	std::unique_ptr<OutputBuffer> output(new OutputBuffer(fOutputDescriptor));
	DetailsFormatter formatter(json ? DetailsFormatter::kJson
									: DetailsFormatter::kText,
		output.get());
	formatter.Begin();

	uint64 number = 0;
	uint64 shown = 0;
	size_t next = 0;
	CaptureRecord record;
	RecordReader::Result result = RecordReader::kEnd;
	// The list is tested first: once the last wanted frame is found no further record is read, so
	// -n 2 -n 5 costs five reads however long the capture is. An empty list reads to the end.
	while ((numbers.empty() || next < numbers.size())
		&& (result = input.Next(&record)) == RecordReader::kRecord) {
		number++;
		if (!numbers.empty()) {
			if (numbers[next] != number)
				continue;
			// Moves on before the filter is asked: a named frame that the filter drops was still
			// found and must not be reported as absent.
			next++;
		}
		if (!filter.Matches(record.fData, record.fCapturedLength,
				record.fOriginalLength))
			continue;
		shown++;
		formatter.Frame(number, record.fTimestamp, record.fData,
			record.fCapturedLength, details);
		// Closed comes before Failed, so a pipe whose reader left early ends in success.
		if (output->Closed())
			return kExitSuccess;
		if (output->Failed())
			break;
	}
	// After the last wanted frame, result still holds kRecord from that read; the input counts as
	// ended there, and damage further on is not looked for.
	if (!numbers.empty() && next == numbers.size())
		result = RecordReader::kEnd;

	formatter.End();
	output->Flush();
	if (output->Closed())
		return kExitSuccess;
	if (output->Failed()) {
		fConsole->Error("standard output: %s", strerror(output->Error()));
		return kExitFailure;
	}
	// Says read, not shown, since with -n some of these frames were passed over. number does not
	// include the damaged record.
	std::string before = "the " + Console::Count(number, "frame", "frames")
		+ " before it " + (number == 1 ? "was" : "were") + " read";
	if (filter.IsSet()) {
		before = "of the " + Console::Count(number, "frame", "frames")
			+ " before it, the " + std::to_string(shown)
			+ " the filter matched " + (shown == 1 ? "was" : "were") + " shown";
	}
	// Damage is reported ahead of an absent frame: a number not reached because the capture broke
	// off says nothing about whether the frame existed.
	if (!input.Finish(result, number, before.c_str()))
		return kExitFailure;
	// next stops at the lowest number not found: for -n 2 -n 12 -n 15 and 10 frames, frame 2 is
	// shown and 12 is named. Without -n both sides are 0 and the test fails.
	if (next < numbers.size()) {
		fConsole->Error("%s: no frame %" PRIu64 ": the capture has %s",
			input.Path(), numbers[next],
			Console::Count(number, "frame", "frames").c_str());
		return kExitFailure;
	}
	return kExitSuccess;
}
