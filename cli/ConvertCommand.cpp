/*
 * Runs one conversion from the command's arguments to an exit status. Both Run overloads share
 * ParseOptions and Convert and differ in where the stop descriptor comes from. Convert opens the
 * input, then the writer, and lets a Converter move the frames between them. The writer is
 * committed only after a successful run and abandoned after a failed one. Messages, including the
 * closing summary, go to the console's descriptor; the output descriptor receives only the help
 * text.
 */
#include "cli/ConvertCommand.h"

#include "capture/CaptureFilePolicy.h"
#include "capture/file/Converter.h"
#include "capture/file/FrameExtractor.h"
#include "capture/file/InputBuffer.h"
#include "capture/file/InputFile.h"
#include "capture/file/PcapWriter.h"
#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/StopSignals.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

enum {
	kHelp,
	kWrite
};

const CommandLine::Option kOptions[] = {
	{kHelp, 'h', "help", false},
	{kWrite, 'w', "write", true},
};

const char kUsage[]
	= "Usage: raydrift-cli convert IN -w OUT\n"
	  "\n"
	  "Writes the 802.11 frames of IN into OUT, a pcap file with link type 105\n"
	  "and microsecond time stamps that the window opens. IN is a pcap file of\n"
	  "either byte order with micro- or nanosecond time stamps, or a pcapng\n"
	  "file, with frames of link type 105 (802.11), 127 (802.11 behind a\n"
	  "radiotap header) or 119 (behind a prism or AVS header). Radio headers\n"
	  "are removed, and a trailing FCS where the file or the radiotap flags\n"
	  "say one is there. '-' reads IN from standard input.\n"
	  "\n"
	  "Frames of other link types, and frames longer than the window reads\n"
	  "(262144 bytes), are skipped and counted. A damaged IN ends the\n"
	  "conversion with an error naming the record; OUT is replaced only by a\n"
	  "complete file.\n"
	  "\n"
	  "  -w, --write OUT  the capture file to write (required)\n";


// Builds the tail of the summary line, or an empty string when nothing was skipped. With 3 frames
// of link type 1 and 2 overlong ones the total is 5, and the text starts "; 5 skipped: 3 of link
// type 1". The type's name follows in parentheses if LinkTypeName has one, then the overlong count
// after a comma.
std::string
SkippedText(const Converter::Counts& counts)
{
	uint64 total = counts.fTooLong;
	for (const auto& [linkType, count] : counts.fOtherLinkTypes)
		total += count;
	if (total == 0)
		return "";

	char text[128];
	snprintf(text, sizeof(text), "; %" PRIu64 " skipped:", total);
	std::string result = text;
	// The first entry follows the colon after a space; later ones, the overlong count included,
	// follow a comma.
	const char* separator = " ";
	for (const auto& [linkType, count] : counts.fOtherLinkTypes) {
		const char* name = FrameExtractor::LinkTypeName(linkType);
		snprintf(text, sizeof(text),
			"%s%" PRIu64 " of link type %" PRIu32 "%s%s%s", separator, count,
			linkType, name != nullptr ? " (" : "", name != nullptr ? name : "",
			name != nullptr ? ")" : "");
		result += text;
		separator = ", ";
	}
	if (counts.fTooLong > 0) {
		snprintf(text, sizeof(text),
			"%s%" PRIu64 " longer than %" PRIu32 " bytes", separator,
			counts.fTooLong, CaptureFilePolicy::kLargestRecord);
		result += text;
	}
	return result;
}

}


ConvertCommand::ConvertCommand(int outputDescriptor, Console* console) :
	fOutputDescriptor(outputDescriptor),
	fConsole(console)
{
}


int
ConvertCommand::Run(int argc, const char* const* argv)
{
	const char* input;
	const char* output;
	int status;
	if (!ParseOptions(argc, argv, &input, &output, &status))
		return status;
	// Made only once the arguments are good, and kept in scope until Convert returns, since
	// Convert uses its descriptor throughout.
	StopSignals signals;
	return Convert(input, output, signals.Descriptor());
}


// Takes the stop descriptor from the caller and sets up no signal handling of its own.
int
ConvertCommand::Run(int argc, const char* const* argv, int stopDescriptor)
{
	const char* input;
	const char* output;
	int status;
	if (!ParseOptions(argc, argv, &input, &output, &status))
		return status;
	return Convert(input, output, stopDescriptor);
}


void
ConvertCommand::PrintUsage(int descriptor)
{
	Console(descriptor).Raw(kUsage);
}


// Returns true only when there is something to convert. On false, status holds the exit status,
// which is success after a help request. The paths handed back point into argv.
bool
ConvertCommand::ParseOptions(int argc, const char* const* argv,
	const char** input, const char** output, int* status)
{
	CommandLine line(kOptions, std::size(kOptions));
	std::string error;
	if (!line.Parse(argc, argv, &error)) {
		fConsole->Usage("convert: %s", error.c_str());
		*status = kExitUsage;
		return false;
	}
	// Checked before the operands, so "convert -h" works without IN or OUT.
	if (line.Has(kHelp)) {
		PrintUsage(fOutputDescriptor);
		*status = kExitSuccess;
		return false;
	}

	*status = kExitUsage;
	if (line.Operands().size() != 1) {
		fConsole->Usage(line.Operands().empty() ? "convert: no IN given"
												: "convert: one IN only");
		return false;
	}
	*input = line.Operands()[0];
	*output = line.Value(kWrite);
	if (*output == nullptr) {
		fConsole->Usage("convert: no output file given (-w OUT)");
		return false;
	}
	if (strcmp(*output, "-") == 0 || (*output)[0] == '\0') {
		fConsole->Usage("convert: -w needs a file name; OUT is written "
						"atomically, which standard output cannot be");
		return false;
	}
	return true;
}


int
ConvertCommand::Convert(const char* inputPath, const char* outputPath,
	int stopDescriptor)
{
	int descriptor = STDIN_FILENO;
	const char* inputName = inputPath;
	bool standardInput = strcmp(inputPath, "-") == 0;
	// "-" keeps the standard input descriptor and gets a readable name for the messages.
	if (standardInput)
		inputName = "standard input";
	else {
		int64 size;
		std::string reason;
		if (!InputFile::Open(inputPath, &descriptor, &size, &reason)) {
			fConsole->Error("%s: %s", inputPath, reason.c_str());
			return kExitFailure;
		}
	}

	// Stays a failure on every path but the one where the commit succeeded.
	int result = kExitFailure;
	InputBuffer input(descriptor);
	PcapWriter writer;
	if (!input.InitCheck())
		fConsole->Error("%s: %s", inputName, strerror(ENOMEM));
	else if (!writer.Open(outputPath))
		fConsole->Error("%s: %s", outputPath, writer.Error().c_str());
	else {
		Converter converter(&input, &writer, stopDescriptor);
		if (!converter.Run()) {
			// Abandon comes first on all three kinds of failure, so the messages below describe an
			// output already given up.
			writer.Abandon();
			// The order decides who is blamed: an interruption first, then the output, and the
			// input only if neither applies.
			if (converter.Interrupted()) {
				fConsole->Error("interrupted; %s was not written", outputPath);
			} else if (converter.OutputFailed()) {
				fConsole->Error("%s: %s", outputPath,
					converter.Error().c_str());
			} else {
				fConsole->Error("%s: %s; %s was not written", inputName,
					converter.Error().c_str(), outputPath);
			}
		} else if (!writer.Commit())
			fConsole->Error("%s: %s", outputPath, writer.Error().c_str());
		else {
			// Reached after Commit succeeded, so the summary speaks of a finished file.
			const Converter::Counts& counts = converter.GetCounts();
			fConsole->Error("%s: %s written to %s%s", inputName,
				Console::Count(counts.fWritten, "frame", "frames").c_str(),
				outputPath, SkippedText(counts).c_str());
			if (counts.fUnstamped > 0) {
				fConsole->Error("%s: %s from simple packet blocks, which "
								"carry no time stamp, stamped 0",
					inputName,
					Console::Count(counts.fUnstamped, "frame", "frames")
						.c_str());
			}
			// An input that ends early still counts as a success: Run returned true and the frames
			// before the break are in OUT. The user gets a note, but the exit status does not
			// change.
			if (converter.EndsEarly()) {
				fConsole->Error("%s: the file ends early: %s; the %s before "
								"it %s written",
					inputName, converter.Error().c_str(),
					Console::Count(counts.fWritten, "frame", "frames").c_str(),
					counts.fWritten == 1 ? "was" : "were");
			}
			if (converter.TrailingBytes() > 0) {
				fConsole->Error("%s: ignored %" PRIu32 " bytes at the end, "
								"too few for a record header",
					inputName, converter.TrailingBytes());
			}
			result = kExitSuccess;
		}
	}

	// Closes only what InputFile::Open opened; standard input stays open for the process.
	if (!standardInput)
		close(descriptor);
	return result;
}
