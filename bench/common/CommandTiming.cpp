/*
 * Forks a command, waits for its end and pairs the elapsed time with the kernel's usage figures
 * for that child.
 */
#include "bench/common/CommandTiming.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>


double
Now()
{
	using namespace std::chrono;
	return duration<double>(steady_clock::now().time_since_epoch()).count();
}


Run
Measure(const std::vector<std::string>& command)
{
	std::vector<char*> argv;
	for (const std::string& argument : command)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(nullptr);

	double start = Now();
	pid_t child = fork();
	if (child == 0) {
		int null = open("/dev/null", O_WRONLY);
		dup2(null, 1);
		dup2(null, 2);
		execvp(argv[0], argv.data());
		// Reached only if execvp fails; _exit keeps the child from flushing stdio buffers copied
		// from the parent.
		_exit(127);
	}
	int status = 0;
	rusage usage = {};
	wait4(child, &status, 0, &usage);
	Run run;
	run.seconds = Now() - start;
	run.peakKilobytes = usage.ru_maxrss;
	run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return run;
}


bool
Installed(const char* tool)
{
	std::string command = std::string("command -v ") + tool + " >/dev/null";
	return system(command.c_str()) == 0;
}


double
Median(std::vector<double> values)
{
	std::sort(values.begin(), values.end());
	size_t middle = values.size() / 2;
	// An even count averages the two middle values: 1, 2, 4, 9 has middle 2 and gives (2 + 4) / 2
	// = 3.
	return values.size() % 2 == 1 ? values[middle]
								  : (values[middle - 1] + values[middle]) / 2;
}
