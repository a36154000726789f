#ifndef RAYDRIFT_TESTS_CLI_RUN_H
#define RAYDRIFT_TESTS_CLI_RUN_H

#include <SupportDefs.h>

#include <string>
#include <vector>

// What a run of the tool left: its exit status and its two outputs.
struct CliResult {
	int status;
	std::string out;
	std::string err;
};

// Runs the commands in this process, as main would, with standard output
// and error captured.
CliResult RunTool(const std::vector<std::string>& arguments);

// Runs the built raydrift-cli executable; input, when not empty, is a file
// for its standard input.
CliResult RunProgram(const std::vector<std::string>& arguments,
	const std::string& input = "");

std::string ProgramPath();

// One packet of a capture as the store loads it.
struct LoadedFrame {
	int64 timestamp;
	std::vector<uint8> bytes;

	bool operator==(const LoadedFrame& other) const = default;
};

// The packets of a capture through Capture::LoadPackets; false when the
// store refuses the file.
bool LoadFrames(const std::string& path, std::vector<LoadedFrame>* frames);

std::string Hex(const std::vector<uint8>& bytes);

// Runs a shell command with its standard output in *output; false when
// it does not end with status 0.
bool RunShell(const std::string& command, std::string* output);
std::vector<std::string> Lines(const std::string& text);

bool FileExists(const std::string& path);
// Names in the directory other than "." and "..".
std::vector<std::string> ListDirectory(const std::string& path);

#endif
