/*
 * Lays out rows as tab-separated text or JSON. Begin, then Row for each frame, then End have to be
 * called in that order, since the array's brackets and the commas between objects are spread over
 * them. Text is built in place in the OutputBuffer: Reserve asks for the worst case, Advance
 * counts the bytes really written.
 */
#include "cli/RowFormatter.h"

#include "cli/OutputBuffer.h"

#include <charconv>
#include <cstring>

namespace {

const char* const kJsonKeys[4] = {
	",\"source\":",
	",\"destination\":",
	",\"type\":",
	",\"information\":",
};

const char kHexDigits[] = "0123456789abcdef";
const size_t kChunk = 1024;

}


RowFormatter::RowFormatter(Format format, OutputBuffer* output) :
	fFormat(format),
	fOutput(output),
	fFirst(true)
{
}


void
RowFormatter::Begin()
{
	if (fFormat == kJson)
		fOutput->Append("[", 1);
}


void
RowFormatter::Row(uint64 number, float time, const char* const texts[4])
{
	// The 64 bytes cover the fixed parts and the number: at most 11 for the opening, 20 for a
	// 64-bit number and 8 for the time key, 39 in all.
	const size_t kHeadRoom = 64 + kTimeTextSize;
	char* head = fOutput->Reserve(kHeadRoom);
	char* cursor = head;
	bool json = fFormat != kTsv;
	if (json) {
		// The comma goes before an object, not after it, so the last one has none; a JSON array
		// without rows is just the two brackets on separate lines.
		const char* open = fFormat == kJsonLines ? "{\"frame\":"
			: fFirst                             ? "\n{\"frame\":"
												 : ",\n{\"frame\":";
		size_t length = strlen(open);
		memcpy(cursor, open, length);
		cursor += length;
	}
	cursor = std::to_chars(cursor, head + kHeadRoom, number).ptr;
	if (json) {
		memcpy(cursor, ",\"time\":", 8);
		cursor += 8;
	} else
		*cursor++ = '\t';
	cursor += FormatTime(time, cursor);
	fOutput->Advance(cursor - head);
	fFirst = false;

	for (int i = 0; i < 4; i++) {
		if (json) {
			fOutput->Append(kJsonKeys[i], strlen(kJsonKeys[i]));
			if (texts[i] == nullptr)
				fOutput->Append("null", 4);
			else
				AppendJsonString(texts[i]);
		} else {
			// The tab is written for an unset text too, so a row keeps its six columns.
			fOutput->Append("\t", 1);
			if (texts[i] != nullptr)
				AppendText(texts[i]);
		}
	}
	if (fFormat == kJson)
		fOutput->Append("}", 1);
	else if (fFormat == kJsonLines)
		fOutput->Append("}\n", 2);
	else
		fOutput->Append("\n", 1);
}


void
RowFormatter::End()
{
	if (fFormat == kJson)
		fOutput->Append("\n]\n", 3);
}


size_t
RowFormatter::FormatTime(float time, char* buffer)
{
	// to_chars gives the exact, correctly rounded digits that "%.6f"
	// gives, at a fraction of its cost.
	std::to_chars_result result = std::to_chars(buffer, buffer + kTimeTextSize,
		static_cast<double>(time), std::chars_format::fixed, 6);
	return result.ptr - buffer;
}


void
RowFormatter::AppendText(const char* text)
{
	// A tab or line break inside a text would split the columns.
	size_t length = strlen(text);
	while (length > 0) {
		// A text of 2500 bytes goes out as 1024, 1024 and 452, so the room reserved does not grow
		// with the text.
		size_t count = length < kChunk ? length : kChunk;
		char* room = fOutput->Reserve(count);
		for (size_t i = 0; i < count; i++) {
			char c = text[i];
			room[i] = c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
		}
		fOutput->Advance(count);
		text += count;
		length -= count;
	}
}


void
RowFormatter::AppendJsonString(const char* text)
{
	fOutput->Append("\"", 1);
	size_t length = strlen(text);
	while (length > 0) {
		size_t count = length < kChunk ? length : kChunk;
		char* room = fOutput->Reserve(count * 6);
		char* cursor = room;
		for (size_t i = 0; i < count; i++) {
			unsigned char c = static_cast<unsigned char>(text[i]);
			if (c == '"' || c == '\\') {
				*cursor++ = '\\';
				*cursor++ = static_cast<char>(c);
			} else if (c < 0x20) {
				memcpy(cursor, "\\u00", 4);
				cursor[4] = kHexDigits[c >> 4];
				cursor[5] = kHexDigits[c & 0xf];
				cursor += 6;
			} else
				*cursor++ = static_cast<char>(c);
		}
		fOutput->Advance(cursor - room);
		text += count;
		length -= count;
	}
	fOutput->Append("\"", 1);
}
