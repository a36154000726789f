/*
 * Runs the command line tool for tests, either inside the test process or as a spawned program,
 * and gathers its exit status and output in a CliResult. Both ways send the output to memory files
 * that are read back once the run is over, so no pipe can fill up and stall it. The other helpers
 * let a test look at what a run left behind, such as the frames of a capture file or the names in
 * a directory.
 */
#include "tests/cli/CliRun.h"

#include "capture/Capture.h"
#include "capture/Packet.h"
#include "cli/Tool.h"

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::string
ReadAll(int descriptor)
{
	std::string text;
	// Writing left the offset at the end, so reading has to start over from 0.
	lseek(descriptor, 0, SEEK_SET);
	char block[65536];
	ssize_t count;
	while ((count = read(descriptor, block, sizeof(block))) > 0)
		text.append(block, count);
	return text;
}

}


CliResult
RunTool(const std::vector<std::string>& arguments)
{
	int out = memfd_create("cli-out", MFD_CLOEXEC);
	int err = memfd_create("cli-err", MFD_CLOEXEC);
	std::vector<const char*> argv = {"raydrift-cli"};
	for (const std::string& argument : arguments)
		argv.push_back(argument.c_str());
	argv.push_back(nullptr);

	CliResult result;
	// The count leaves out the closing null pointer.
	result.status = Tool(out, err).Run(static_cast<int>(argv.size() - 1),
		argv.data());
	result.out = ReadAll(out);
	result.err = ReadAll(err);
	close(out);
	close(err);
	return result;
}


std::string
ProgramPath()
{
	return RAYDRIFT_BINARY_DIR "/bin/raydrift-cli";
}


CliResult
RunProgram(const std::vector<std::string>& arguments, const std::string& input)
{
	int out = memfd_create("cli-out", MFD_CLOEXEC);
	int err = memfd_create("cli-err", MFD_CLOEXEC);
	std::string program = ProgramPath();
	std::vector<char*> argv = {const_cast<char*>(program.c_str())};
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	// Without an input path the child shares the test's own standard input.
	if (!input.empty())
		posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY,
			0);
	// The copies at 1 and 2 survive the exec, while MFD_CLOEXEC closes the originals in the child.
	posix_spawn_file_actions_adddup2(&actions, out, 1);
	posix_spawn_file_actions_adddup2(&actions, err, 2);

	// The status stays -1 if the program cannot be spawned.
	CliResult result = {-1, "", ""};
	pid_t child;
	if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(),
			environ)
		== 0) {
		int status;
		waitpid(child, &status, 0);
		// A child ended by a signal reports as a shell would: SIGKILL, 9, gives 137.
		result.status = WIFEXITED(status) ? WEXITSTATUS(status)
										  : 128 + WTERMSIG(status);
	}
	posix_spawn_file_actions_destroy(&actions);
	result.out = ReadAll(out);
	result.err = ReadAll(err);
	close(out);
	close(err);
	return result;
}


bool
LoadFrames(const std::string& path, std::vector<LoadedFrame>* frames)
{
	Capture capture(nullptr);
	bool loaded = capture.LoadPackets(path.c_str());
	frames->clear();
	// Runs until GetPacketAt() returns null. The bytes are copied because the capture goes away on
	// return.
	for (int32 i = 0; BPacket* packet = capture.GetPacketAt(i); i++) {
		frames->push_back(LoadedFrame{packet->fTimestamp,
			std::vector<uint8>(packet->fData,
				packet->fData + packet->fLength)});
	}
	return loaded;
}


std::string
Hex(const std::vector<uint8>& bytes)
{
	static const char kDigits[] = "0123456789abcdef";
	std::string text;
	for (uint8 byte : bytes) {
		text += kDigits[byte >> 4];
		text += kDigits[byte & 0xf];
	}
	return text;
}


bool
RunShell(const std::string& command, std::string* output)
{
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == nullptr)
		return false;
	output->clear();
	char block[65536];
	size_t count;
	while ((count = fread(block, 1, sizeof(block), pipe)) > 0)
		output->append(block, count);
	return pclose(pipe) == 0;
}


std::vector<std::string>
Lines(const std::string& text)
{
	std::vector<std::string> lines;
	std::istringstream input(text);
	std::string line;
	while (std::getline(input, line))
		lines.push_back(line);
	return lines;
}


bool
FileExists(const std::string& path)
{
	struct stat status;
	// lstat() does not follow links, so a link that leads nowhere exists too.
	return lstat(path.c_str(), &status) == 0;
}


std::vector<std::string>
ListDirectory(const std::string& path)
{
	std::vector<std::string> names;
	DIR* directory = opendir(path.c_str());
	if (directory == nullptr)
		return names;
	// Names come in the order readdir() gives, which is not sorted.
	while (dirent* entry = readdir(directory)) {
		std::string name = entry->d_name;
		if (name != "." && name != "..")
			names.push_back(name);
	}
	closedir(directory);
	return names;
}
