#ifndef RAYDRIFT_CLI_DETAILS_FORMATTER_H
#define RAYDRIFT_CLI_DETAILS_FORMATTER_H

#include "handler/FrameDetails.h"

#include <SupportDefs.h>

#include <vector>

class OutputBuffer;

// Writes the details of frames as the add-on hands them over, without
// keeping a tree: as an indented text tree, a frame's heading followed by
// one label per line, or as one JSON array with one object per frame and
// line.
class DetailsFormatter {
public:
	enum Format {
		kText,
		kJson
	};

	DetailsFormatter(Format format, OutputBuffer* output);

	void Begin();
	// details NULL: the add-on has none, and the frame shows as its bytes.
	void Frame(uint64 number, int64 timestamp, const uint8* bytes,
		uint32 length, decode_frame_details_func details);
	void End();

private:
	static void OpenField(void* cookie, const FrameField* field);
	static void CloseField(void* cookie);

	void Open(const FrameField& field);
	void OpenInParts(const FrameField& field, bool sibling);
	void Close();
	// bytes: text of any bytes, each byte at 0x80 and above written as the
	// code point of its number; otherwise UTF-8 passes through.
	void AppendJsonString(const uint8* text, size_t length, bool bytes);
	void AppendNumber(uint64 value);
	void AppendHex(const uint8* bytes, size_t length);

	Format fFormat;
	OutputBuffer* fOutput;
	bool fFirstFrame;
	// Per open field (and the frame's list at the bottom): whether a child
	// was written yet, for the commas between JSON siblings.
	std::vector<bool> fHasChild;
};

#endif
