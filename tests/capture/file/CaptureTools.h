#ifndef RAYDRIFT_TESTS_CAPTURE_FILE_CAPTURE_TOOLS_H
#define RAYDRIFT_TESTS_CAPTURE_FILE_CAPTURE_TOOLS_H

#include <string>

// interop/capture_tools.py, which writes captures with scapy, text2pcap,
// editcap and mergecap and reads them with tshark.
class CaptureTools {
public:
	// The tools it needs that are not here, "" when all are; CI installs
	// them all (scripts/install-deps.sh).
	static std::string Missing();
	// Runs it with the command and one argument; false when it fails, with
	// what it wrote in output, standard error too when asked.
	static bool Run(const std::string& command, const std::string& argument,
		std::string* output, bool withErrors = false);
};

#endif
