/*
 * Walks an argument list once, matching options against a table the caller supplies, and keeps the
 * results for later queries by id. Parse resolves each option with one of the two Find overloads
 * and hands it to Set, which records it in vectors that run parallel to the table. Has, Value and
 * Values then search the table for the id and read the same index. Nothing is copied from argv, so
 * the argument strings must outlive the object and whatever it returned. The two static parsers
 * turn an option's text into a number and leave the result untouched on failure.
 */
#include "cli/CommandLine.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

// The table is kept by pointer and must outlive this object. Each vector gets one slot per table
// row.
CommandLine::CommandLine(const Option* options, size_t count) :
	fOptions(options),
	fCount(count),
	fValues(count, nullptr),
	fAllValues(count),
	fGiven(count, false)
{
}


bool
CommandLine::Parse(int argc, const char* const* argv, std::string* error)
{
	bool optionsEnded = false;
	for (int i = 0; i < argc; i++) {
		const char* argument = argv[i];
		// "-" alone names standard input or output.
		if (optionsEnded || argument[0] != '-' || argument[1] == '\0') {
			fOperands.push_back(argument);
			continue;
		}

		if (argument[1] == '-') {
			if (argument[2] == '\0') {
				optionsEnded = true;
				continue;
			}
			const char* name = argument + 2;
			const char* equals = strchr(name, '=');
			// The name stops at the equals sign: "--format=json" looks up the 6 characters
			// "format".
			size_t length = equals != nullptr ? equals - name : strlen(name);
			const Option* option = Find(name, length);
			if (option == nullptr) {
				*error = std::string("unknown option '--")
					+ std::string(name, length) + "'";
				return false;
			}
			if (!option->fTakesValue) {
				if (equals != nullptr) {
					*error = std::string("option '--") + option->fLong
						+ "' takes no value";
					return false;
				}
				Set(option, nullptr);
				continue;
			}
			// "--format=" yields an empty value here; only a missing equals sign takes the next
			// argument.
			const char* value = equals != nullptr ? equals + 1 : nullptr;
			if (value == nullptr) {
				if (i + 1 >= argc) {
					*error = std::string("option '--") + option->fLong
						+ "' needs a value";
					return false;
				}
				// Advancing i consumes the value, so even one that starts with '-' is not parsed
				// as an option.
				value = argv[++i];
			}
			Set(option, value);
			continue;
		}

		// "-hv" sets two flags. In "-c10" the option takes a value, so the rest, "10", becomes
		// that value and the walk ends.
		for (const char* cursor = argument + 1; *cursor != '\0'; cursor++) {
			const Option* option = Find(*cursor);
			if (option == nullptr) {
				*error = std::string("unknown option '-") + *cursor + "'";
				return false;
			}
			if (!option->fTakesValue) {
				Set(option, nullptr);
				continue;
			}
			const char* value = cursor[1] != '\0' ? cursor + 1 : nullptr;
			if (value == nullptr) {
				if (i + 1 >= argc) {
					*error = std::string("option '-") + *cursor
						+ "' needs a value";
					return false;
				}
				value = argv[++i];
			}
			Set(option, value);
			break;
		}
	}
	return true;
}


bool
CommandLine::Has(int id) const
{
	for (size_t i = 0; i < fCount; i++) {
		if (fOptions[i].fId == id)
			return fGiven[i];
	}
	return false;
}


const char*
CommandLine::Value(int id) const
{
	for (size_t i = 0; i < fCount; i++) {
		if (fOptions[i].fId == id)
			return fValues[i];
	}
	return nullptr;
}


std::vector<const char*>
CommandLine::Values(int id) const
{
	for (size_t i = 0; i < fCount; i++) {
		if (fOptions[i].fId == id)
			return fAllValues[i];
	}
	return {};
}


const std::vector<const char*>&
CommandLine::Operands() const
{
	return fOperands;
}


bool
CommandLine::ParseCount(const char* text, uint64* count)
{
	// strtoull would skip blanks and accept a sign, turning "-1" into a huge count, so the first
	// character must be a digit.
	if (text == nullptr || *text < '0' || *text > '9')
		return false;
	errno = 0;
	char* end;
	unsigned long long value = strtoull(text, &end, 10);
	// errno catches overflow, and the end check rejects trailing text as in "10x".
	if (errno != 0 || *end != '\0' || value == 0)
		return false;
	*count = value;
	return true;
}


bool
CommandLine::ParseSeconds(const char* text, double* seconds)
{
	if (text == nullptr || ((*text < '0' || *text > '9') && *text != '.'))
		return false;
	errno = 0;
	char* end;
	double value = strtod(text, &end);
	if (errno != 0 || *end != '\0' || !std::isfinite(value) || value <= 0)
		return false;
	*seconds = value;
	return true;
}


const CommandLine::Option*
CommandLine::Find(char name) const
{
	for (size_t i = 0; i < fCount; i++) {
		if (fOptions[i].fShort != 0 && fOptions[i].fShort == name)
			return &fOptions[i];
	}
	return nullptr;
}


const CommandLine::Option*
CommandLine::Find(const char* name, size_t length) const
{
	for (size_t i = 0; i < fCount; i++) {
		const char* candidate = fOptions[i].fLong;
		// Equal lengths are required, so "form" does not match "format".
		if (candidate != nullptr && strlen(candidate) == length
			&& strncmp(candidate, name, length) == 0)
			return &fOptions[i];
	}
	return nullptr;
}


void
CommandLine::Set(const Option* option, const char* value)
{
	// The row number comes from pointer distance, so option must point into fOptions.
	size_t index = option - fOptions;
	fGiven[index] = true;
	fValues[index] = value;
	if (value != nullptr)
		fAllValues[index].push_back(value);
}
