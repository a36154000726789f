#ifndef RAYDRIFT_CLI_COMMAND_LINE_H
#define RAYDRIFT_CLI_COMMAND_LINE_H

#include <SupportDefs.h>

#include <string>
#include <vector>

// The arguments of one command: short options ("-c 10", "-c10", "-hv"),
// long ones ("--format json", "--format=json"), "--" to end the options,
// and the operands in between. The last of a repeated option wins, unless
// the command asks for every value it was given.
class CommandLine {
public:
	struct Option {
		int fId;
		char fShort;       // 0: no short form
		const char* fLong; // NULL: no long form
		bool fTakesValue;
	};

	CommandLine(const Option* options, size_t count);

	// False with a message for the user when an option is unknown or lacks
	// its value.
	bool Parse(int argc, const char* const* argv, std::string* error);

	bool Has(int id) const;
	// NULL when the option was not given.
	const char* Value(int id) const;
	// Every value of a repeated option, in order.
	std::vector<const char*> Values(int id) const;
	const std::vector<const char*>& Operands() const;

	// A whole decimal number from 1 up; false for anything else.
	static bool ParseCount(const char* text, uint64* count);
	// Seconds as a decimal number greater than 0 ("10", "0.5").
	static bool ParseSeconds(const char* text, double* seconds);

private:
	const Option* Find(char name) const;
	const Option* Find(const char* name, size_t length) const;
	void Set(const Option* option, const char* value);

	const Option* fOptions;
	size_t fCount;
	std::vector<const char*> fValues;
	std::vector<std::vector<const char*>> fAllValues;
	std::vector<bool> fGiven;
	std::vector<const char*> fOperands;
};

#endif
