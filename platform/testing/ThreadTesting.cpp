/*
 * Lets tests wait for a thread to reach a known point by polling the kernel's view of it under
 * /proc/self/task. The waits hand WaitTesting::WaitUntil a predicate that takes a fresh sample on
 * each call, so the timeout bounds them. Kernel task ids are used throughout, except in the wait
 * for waiters, which takes a thread_id and asks the thread table.
 */
#include <ThreadTesting.h>

#include <ThreadTable.h>
#include <WaitTesting.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The state letter of /proc's stat line for the task, or '\0' when the
// task is gone or on its way out.
char
TaskState(pid_t task)
{
	char path[64];
	snprintf(path, sizeof(path), "/proc/self/task/%d/stat", int(task));
	FILE* file = fopen(path, "r");
	if (file == NULL)
		return '\0';
	char line[512];
	size_t length = fread(line, 1, sizeof(line) - 1, file);
	fclose(file);
	line[length] = '\0';
	// The name in parentheses may hold anything, ')' included.
	const char* end = strrchr(line, ')');
	// For "12 (a) b) S 1" the last ')' leads to 'S'. strchr also matches the terminating NUL, so a
	// line that ends after the space counts as gone.
	if (end == NULL || end[1] != ' ' || strchr("ZXx", end[2]) != NULL)
		return '\0';
	return end[2];
}


pid_t
FindTask(const std::string& name)
{
	DIR* tasks = opendir("/proc/self/task");
	if (tasks == NULL)
		return 0;
	pid_t found = 0;
	while (struct dirent* entry = readdir(tasks)) {
		std::ifstream comm(
			std::string("/proc/self/task/") + entry->d_name + "/comm");
		std::string line;
		// A task may end between readdir and this read; getline then fails and the entry is passed
		// over.
		if (entry->d_name[0] != '.' && std::getline(comm, line)
			&& line == name) {
			found = pid_t(atoi(entry->d_name));
			break;
		}
	}
	closedir(tasks);
	return found;
}

}


pid_t
ThreadTesting::CurrentTask()
{
	return gettid();
}


pid_t
ThreadTesting::WaitForTask(const char* name, bigtime_t timeout)
{
	// The kernel keeps 15 bytes of a name.
	std::string wanted = std::string(name != NULL ? name : "").substr(0, 15);
	pid_t task = 0;
	WaitTesting::WaitUntil([&] { return (task = FindTask(wanted)) != 0; },
		timeout);
	return task;
}


bool
ThreadTesting::WaitUntilAsleep(pid_t task, bigtime_t timeout)
{
	char state = '\0';
	WaitTesting::WaitUntil(
		[&] {
			state = TaskState(task);
			return state == 'S' || state == '\0';
		},
		timeout);
	// Sleep and an ended task both stop the wait; only the last state sampled tells them apart.
	return state == 'S';
}


bool
ThreadTesting::WaitForWaiters(thread_id thread, int32 count, bigtime_t timeout)
{
	return WaitTesting::WaitUntil(
		[&] { return ThreadTable::Default().CountWaiters(thread) >= count; },
		timeout);
}
