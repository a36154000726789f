// The command line as a user types it: help, version, and every kind of
// bad usage, which ends with status 2 before anything is opened.

#include "tests/capture/store/TemporaryDirectory.h"
#include "tests/cli/CliRun.h"

#include <gtest/gtest.h>

TEST(ToolTest, HelpAndVersionGoToStandardOutput)
{
	struct Case {
		std::vector<std::string> arguments;
		// The output has to start with this text, and a help text may go on freely after it. The
		// version row includes the newline, so nothing may stand between the version and the end
		// of its line.
		const char* text;
	} cases[] = {
		{{"--help"}, "Usage: raydrift-cli COMMAND [ARGUMENTS]"},
		{{"-h"}, "Usage: raydrift-cli COMMAND [ARGUMENTS]"},
		{{"help"}, "Usage: raydrift-cli COMMAND [ARGUMENTS]"},
		{{"--version"}, "raydrift-cli " RAYDRIFT_VERSION "\n"},
		{{"devices", "--help"}, "Usage: raydrift-cli devices"},
		{{"capture", "--help"}, "Usage: raydrift-cli capture DEVICE -w FILE"},
		{{"print", "-h"},
			"Usage: raydrift-cli print FILE [--format tsv|json|jsonl] [-f EXPR]"},
		{{"show", "--help"},
			"Usage: raydrift-cli show FILE [-n N]... [--format text|json] [-f EXPR]"},
		{{"convert", "--help"}, "Usage: raydrift-cli convert IN -w OUT"},
	};
	// Help wins over missing operands: "capture --help" names neither a device nor a file and
	// still ends with 0.
	for (const Case& c : cases) {
		CliResult result = RunTool(c.arguments);
		EXPECT_EQ(result.status, 0) << c.arguments[0];
		EXPECT_EQ(result.out.find(c.text), 0u) << result.out;
		EXPECT_EQ(result.err, "");
	}
}


TEST(ToolTest, BadUsageEndsWithStatusTwoAndAPointerToHelp)
{
	TemporaryDirectory directory;
	// Gives the rows a file name that could really be written, so that a command which opened its
	// output too early would leave a trace in the directory.
	std::string file = directory.Path("out.pcap");
	struct Case {
		std::vector<std::string> arguments;
		// Any part of the error output may match. One row of a group pins the whole sentence, and
		// its neighbours only the end that quotes the refused value, such as "not 'ten'".
		const char* message;
	} cases[] = {
		{{}, "no command given"},
		{{"frobnicate"}, "unknown command 'frobnicate'"},
		{{"--frobnicate"}, "unknown option '--frobnicate'"},
		{{"devices", "rt25xx/0"}, "devices: takes no operands"},
		{{"print"}, "print: no FILE given"},
		{{"print", "a.pcap", "b.pcap"}, "print: one FILE only"},
		{{"print", "a.pcap", "--format", "xml"},
			"print: unknown format 'xml' (tsv, json or jsonl)"},
		{{"print", "a.pcap", "-f", "wlan type foo"},
			"print: -f 'wlan type foo': unknown 802.11 type name \"foo\""},
		{{"print", "a.pcap", "--filter=wlan type mgt and ("},
			"print: -f 'wlan type mgt and (': can't parse filter expression: "
			"syntax error"},
		{{"show", "a.pcap", "-f", "wlan type foo"},
			"show: -f 'wlan type foo': unknown 802.11 type name \"foo\""},
		{{"show", "a.pcap", "--filter=wlan type mgt and ("},
			"show: -f 'wlan type mgt and (': can't parse filter expression: "
			"syntax error"},
		{{"show", "a.pcap", "-f"}, "option '-f' needs a value"},
		{{"print", "a.pcap", "-f"}, "option '-f' needs a value"},
		{{"print", "a.pcap", "--format"}, "option '--format' needs a value"},
		{{"print", "a.pcap", "-x"}, "print: unknown option '-x'"},
		{{"print", "a.pcap", "--help=yes"}, "option '--help' takes no value"},
		{{"capture", "rt25xx/0"}, "capture: no capture file given (-w FILE)"},
		{{"capture", "-w", file}, "capture: no DEVICE given"},
		{{"capture", "rt25xx/0", "rt25xx/1", "-w", file},
			"capture: one DEVICE only"},
		{{"capture", "rt25xx/0", "-w"}, "option '-w' needs a value"},
		{{"capture", "rt25xx/0", "-w", "-"}, "-w needs a file name"},
		{{"capture", "rt25xx/0", "-w", file, "-c", "0"},
			"-c needs a whole number of frames from 1 up, not '0'"},
		{{"capture", "rt25xx/0", "-w", file, "-c", "ten"}, "not 'ten'"},
		{{"capture", "rt25xx/0", "-w", file, "-c", "-5"}, "not '-5'"},
		{{"capture", "rt25xx/0", "-w", file, "-c", "99999999999999999999"},
			"not '99999999999999999999'"},
		{{"capture", "rt25xx/0", "-w", file, "-a", "0"},
			"-a needs a number of seconds greater than 0, not '0'"},
		{{"capture", "rt25xx/0", "-w", file, "-a", "soon"}, "not 'soon'"},
		{{"capture", "rt25xx/0", "-w", file, "-a", "nan"}, "not 'nan'"},
		{{"capture", "rt25xx/0", "-w", file, "-b", "files:3"},
			"capture: -b needs size:MB or duration:S to say when a file ends"},
		{{"capture", "rt25xx/0", "-w", file, "-b", "size:0"},
			"capture: -b takes size:MB, files:N and duration:S (whole "
			"megabytes and files from 1 up, seconds greater than 0), not "
			"'size:0'"},
		{{"capture", "rt25xx/0", "-w", file, "-b", "size:5,filesize:5"},
			"not 'filesize:5'"},
		{{"capture", "rt25xx/0", "-w", file, "-b", "size:5,"}, "not ''"},
		{{"capture", "rt25xx/0", "-w", file, "-b", "size"}, "not 'size'"},
		{{"capture", "rt25xx/0", "-w", file, "-b", "duration:-1"},
			"not 'duration:-1'"},
		{{"capture", "rt25xx/0", "-w", file, "-b", "size:5", "-b", "files:x"},
			"not 'files:x'"},
		{{"capture", "rt25xx/0", "-w", file, "-f", "wlan host 00:11"},
			"capture: -f 'wlan host 00:11': "},
		{{"convert", "in.pcap"}, "convert: no output file given (-w OUT)"},
		{{"convert", "-w", file}, "convert: no IN given"},
		{{"convert", "a", "b", "-w", file}, "convert: one IN only"},
		{{"convert", "in.pcap", "-w", "-"}, "-w needs a file name"},
	};
	// Some rows guard an edge of the parsing. 99999999999999999999 is more than 64 bits hold and
	// must be refused, not wrapped or cut to the largest number. "nan" can be read as a
	// floating-point number but is not greater than 0. "size:5," leaves an empty item after the
	// comma, hence "not ''". In the row with two -b options the first is good, so the second has
	// to be checked as well.
	for (const Case& c : cases) {
		CliResult result = RunTool(c.arguments);
		// The first row has no arguments, so there is no element 0 to name it by.
		std::string what = c.arguments.empty() ? "(none)" : c.arguments[0];
		// The input names are plain relative ones such as a.pcap. Status 2 with the usage message
		// shows that the arguments, filter expressions included, were judged before the file was
		// looked for.
		EXPECT_EQ(result.status, 2) << what << ": " << result.err;
		EXPECT_EQ(result.out, "") << what;
		// Position 0 means that the program's name comes first and nothing is printed ahead of the
		// message.
		EXPECT_EQ(result.err.find("raydrift-cli: "), 0u) << result.err;
		EXPECT_NE(result.err.find(c.message), std::string::npos)
			<< what << ": " << result.err;
		EXPECT_NE(result.err.find("Try 'raydrift-cli --help'"),
			std::string::npos)
			<< result.err;
	}
	// Checked once after all the rows, so a failure says that some command created a file but not
	// which one; the listing shows the name.
	EXPECT_EQ(ListDirectory(directory.Path()), std::vector<std::string>{});
}


TEST(ToolTest, OptionsTakeTheirUsualForms)
{
	// "-c5", "-c 5", "--count=5", "--count 5"; "--" ends the options, so a
	// capture file may begin with a dash.
	TemporaryDirectory directory;
	// The first element spells out its type because the element type of the list cannot be deduced
	// from nested braces. The others are then converted to it.
	for (std::vector<std::string> options : {std::vector<std::string>{"-c5"},
			 {"-c", "5"}, {"--count=5"}, {"--count", "5"}}) {
		std::vector<std::string> arguments = {"capture", "-w",
			directory.Path("out.pcap")};
		arguments.insert(arguments.end(), options.begin(), options.end());
		// Without this the device name would be read as a bundle of options and end as bad usage.
		arguments.push_back("--");
		arguments.push_back("-no-such-device");
		CliResult result = RunTool(arguments);
		// Status 1, not 2, is the point: the options were accepted and the command got as far as
		// looking for the device.
		EXPECT_EQ(result.status, 1) << options[0] << ": " << result.err;
		// The name comes back with its leading dash, so it was taken whole as the operand.
		EXPECT_NE(result.err.find("-no-such-device: no such capture device"),
			std::string::npos)
			<< result.err;
	}
}
