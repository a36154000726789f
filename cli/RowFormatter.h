#ifndef RAYDRIFT_CLI_ROW_FORMATTER_H
#define RAYDRIFT_CLI_ROW_FORMATTER_H

#include <SupportDefs.h>

#include <cstddef>

class OutputBuffer;

// Writes the six columns of a row as the window shows them: tab-separated,
// one line per frame, or as JSON objects where a slot the decoder did not
// set is null, one a line, inside an array or, as JSON Lines, alone.
class RowFormatter {
public:
	enum Format {
		kTsv,
		kJson,
		kJsonLines
	};

	RowFormatter(Format format, OutputBuffer* output);

	void Begin();
	// texts: Source, Destination, Type, Information; NULL for unset.
	void Row(uint64 number, float time, const char* const texts[4]);
	void End();

	// The time column's text: the float widened to double in "%.6f".
	// buffer holds at least kTimeTextSize bytes; returns the length.
	static const size_t kTimeTextSize = 64;
	static size_t FormatTime(float time, char* buffer);

private:
	void AppendText(const char* text);
	void AppendJsonString(const char* text);

	Format fFormat;
	OutputBuffer* fOutput;
	bool fFirst;
};

#endif
