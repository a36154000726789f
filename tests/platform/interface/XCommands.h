#ifndef RAYDRIFT_X_COMMANDS_H
#define RAYDRIFT_X_COMMANDS_H

#include <cstdio>
#include <string>

// What a command printed (xdotool, xprop, xwininfo on the test's X server).
inline std::string
CommandOutput(const std::string& command)
{
	std::string output;
	FILE* pipe = popen(command.c_str(), "r");
	if (pipe == NULL)
		return output;
	char buffer[4096];
	size_t length;
	while ((length = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		output.append(buffer, length);
	pclose(pipe);
	return output;
}


// The X window titled so, as "0x…"; empty until there is exactly one.
inline std::string
XWindowID(const char* title)
{
	std::string found = CommandOutput(
		std::string("xdotool search --name '^") + title + "$' 2>/dev/null");
	if (found.empty() || found.find('\n') != found.size() - 1)
		return "";
	char hex[32];
	snprintf(hex, sizeof(hex), "0x%lx", std::stoul(found));
	return hex;
}

#endif
