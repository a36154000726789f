/*
 * Compiles the filter expression of a command line, if one was given, into the caller's
 * FrameFilter and reports a failed compile as a usage error.
 */
#include "cli/FilterOption.h"

#include "capture/filter/FrameFilter.h"
#include "cli/Console.h"

#include <string>

bool
FilterOption::Compile(const CommandLine& line, int id, const char* command,
	Console* console, FrameFilter* filter)
{
	const char* expression = line.Value(id);
	if (expression == nullptr)
		return true;
	std::string error;
	if (filter->Compile(expression, &error))
		return true;
	console->Usage("%s: -f '%s': %s", command, expression, error.c_str());
	return false;
}
