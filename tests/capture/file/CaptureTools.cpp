/*
 * Checks through the shell which interop tools are absent, and runs the Python script that drives
 * them.
 */
#include "tests/capture/file/CaptureTools.h"

#include "tests/cli/CliRun.h"

#include <cstdlib>

namespace {

const char kTools[] = RAYDRIFT_SOURCE_DIR
	"/tests/capture/file/interop/capture_tools.py";

}


std::string
CaptureTools::Missing()
{
	std::string missing;
	for (const char* tool : {"tshark", "text2pcap", "editcap", "mergecap"}) {
		std::string command = std::string("command -v ") + tool
			+ " >/dev/null 2>&1";
		// A non-zero status means the shell did not find the tool.
		if (system(command.c_str()) != 0)
			missing += std::string(missing.empty() ? "" : ", ") + tool;
	}
	if (system("/usr/bin/python3 -c 'import scapy' >/dev/null 2>&1") != 0) {
		missing += std::string(missing.empty() ? "" : ", ")
			+ "scapy for /usr/bin/python3";
	}
	return missing;
}


bool
CaptureTools::Run(const std::string& command, const std::string& argument,
	std::string* output, bool withErrors)
{
	// The quotes keep a path with spaces one argument; the redirection folds standard error into
	// the output stream.
	return RunShell(std::string("/usr/bin/python3 ") + kTools + " " + command
			+ " '" + argument + "'" + (withErrors ? " 2>&1" : ""),
		output);
}
