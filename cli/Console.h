#ifndef RAYDRIFT_CLI_CONSOLE_H
#define RAYDRIFT_CLI_CONSOLE_H

#include <SupportDefs.h>

#include <string>

// The diagnostics channel: one line per message on the error descriptor,
// prefixed with the program's name, as the usual capture tools write them.
class Console {
public:
	static const char* const kProgram;

	explicit Console(int descriptor);

	void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
	// A usage error: the message and where help is.
	void Usage(const char* format, ...) __attribute__((format(printf, 2, 3)));
	// Text as it is, without prefix or newline.
	void Raw(const char* text);

	// "1 frame", "2 frames".
	static std::string Count(uint64 count, const char* singular,
		const char* plural);

	bool IsTerminal() const;
	int Descriptor() const;

private:
	void WriteAll(const char* text, size_t length);

	int fDescriptor;
	bool fTerminal;
};

#endif
