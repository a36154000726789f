#ifndef RAYDRIFT_PROGRAM_RUN_H
#define RAYDRIFT_PROGRAM_RUN_H

#include <cstdio>
#include <string>

// A test program run through the shell: its wait status and what it wrote
// to the pipe (add 2>&1 to the command for its errors too).
struct ProgramRun {
	int status;
	std::string output;
};


inline ProgramRun
RunCommand(const std::string& command)
{
	ProgramRun run = {-1, ""};
	FILE* output = popen(command.c_str(), "r");
	if (output == NULL)
		return run;
	char buffer[256];
	while (fgets(buffer, sizeof(buffer), output) != NULL)
		run.output += buffer;
	run.status = pclose(output);
	return run;
}

#endif
