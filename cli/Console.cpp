/*
 * Formats diagnostics into fixed buffers and writes them straight to a descriptor, without stdio
 * buffering. Error, Usage and Raw all end in WriteAll, which carries on after short writes and
 * interruptions.
 */
#include "cli/Console.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unistd.h>

const char* const Console::kProgram = "raydrift-cli";


Console::Console(int descriptor) :
	fDescriptor(descriptor),
	fTerminal(isatty(descriptor) == 1)
{
}


void
Console::Error(const char* format, ...)
{
	char text[2048];
	int prefix = snprintf(text, sizeof(text), "%s: ", kProgram);
	va_list arguments;
	va_start(arguments, format);
	// The size held back by one leaves space for the newline.
	int length = vsnprintf(text + prefix, sizeof(text) - prefix - 1, format,
		arguments);
	va_end(arguments);
	if (length < 0)
		length = 0;
	size_t total = prefix + static_cast<size_t>(length);
	// vsnprintf returns the untruncated length. A longer message is cut to 2046 characters, and
	// the newline makes it 2047.
	if (total > sizeof(text) - 2)
		total = sizeof(text) - 2;
	text[total++] = '\n';
	WriteAll(text, total);
}


void
Console::Usage(const char* format, ...)
{
	char text[1024];
	va_list arguments;
	va_start(arguments, format);
	vsnprintf(text, sizeof(text), format, arguments);
	va_end(arguments);
	// The finished text goes through "%s" so that a percent sign in it is not read as a format
	// again.
	Error("%s", text);
	char hint[128];
	snprintf(hint, sizeof(hint), "Try '%s --help' for more information.\n",
		kProgram);
	Raw(hint);
}


void
Console::Raw(const char* text)
{
	WriteAll(text, strlen(text));
}


std::string
Console::Count(uint64 count, const char* singular, const char* plural)
{
	return std::to_string(count) + " " + (count == 1 ? singular : plural);
}


bool
Console::IsTerminal() const
{
	return fTerminal;
}


int
Console::Descriptor() const
{
	return fDescriptor;
}


void
Console::WriteAll(const char* text, size_t length)
{
	while (length > 0) {
		ssize_t written = write(fDescriptor, text, length);
		if (written < 0 && errno == EINTR)
			continue;
		// Nowhere left to report to.
		if (written <= 0)
			return;
		text += written;
		length -= written;
	}
}
