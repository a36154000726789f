#ifndef RAYDRIFT_CLI_FILTER_OPTION_H
#define RAYDRIFT_CLI_FILTER_OPTION_H

#include "cli/CommandLine.h"

class Console;
class FrameFilter;

// -f EXPR (--filter EXPR), the display filter of every command that reads
// or keeps frames: the entry for a command's option table, and the one way
// an expression that does not compile is reported.
class FilterOption {
public:
	static constexpr CommandLine::Option Entry(int id)
	{
		return {id, 'f', "filter", true};
	}

	// Compiles the expression the option gave into filter, which stays
	// unset when the option was not given. False once a usage error naming
	// the command and libpcap's message was reported: the command ends with
	// kExitUsage.
	static bool Compile(const CommandLine& line, int id, const char* command,
		Console* console, FrameFilter* filter);
};

#endif
