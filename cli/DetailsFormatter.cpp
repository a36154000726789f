#include "cli/DetailsFormatter.h"

#include "cli/OutputBuffer.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

const char kHexDigits[] = "0123456789abcdef";
const int64 kMicrosPerSecond = 1000000;
const size_t kChunk = 1024;

}


DetailsFormatter::DetailsFormatter(Format format, OutputBuffer* output) :
	fFormat(format),
	fOutput(output),
	fFirstFrame(true)
{
}


void
DetailsFormatter::Begin()
{
	if (fFormat == kJson)
		fOutput->Append("[", 1);
}


void
DetailsFormatter::End()
{
	if (fFormat == kJson)
		fOutput->Append(fFirstFrame ? "]\n" : "\n]\n", fFirstFrame ? 2 : 3);
}


void
DetailsFormatter::Frame(uint64 number, int64 timestamp, const uint8* bytes,
	uint32 length, decode_frame_details_func details)
{
	// Stamps before 1970 are written with the sign on the whole value.
	const char* sign = timestamp < 0 ? "-" : "";
	uint64 magnitude = timestamp < 0 ? -static_cast<uint64>(timestamp)
									 : static_cast<uint64>(timestamp);
	uint64 seconds = magnitude / kMicrosPerSecond;
	uint64 micros = magnitude % kMicrosPerSecond;

	char head[160];
	int used;
	if (fFormat == kJson) {
		used = snprintf(head, sizeof(head),
			"%s{\"frame\":%" PRIu64 ",\"time\":%s%" PRIu64 ".%06" PRIu64
			",\"fields\":[",
			fFirstFrame ? "\n" : ",\n", number, sign, seconds, micros);
	} else {
		time_t whole = static_cast<time_t>(timestamp / kMicrosPerSecond);
		struct tm parts;
		char date[64] = "";
		if (timestamp >= 0 && gmtime_r(&whole, &parts) != nullptr)
			strftime(date, sizeof(date), "%Y-%m-%d %H:%M:%S", &parts);
		used = snprintf(head, sizeof(head),
			"%sFrame %" PRIu64 ": %" PRIu32 " bytes, %s.%06" PRIu64
			" UTC (%s%" PRIu64 ".%06" PRIu64 " seconds since 1970)\n",
			fFirstFrame ? "" : "\n", number, length, date, micros, sign,
			seconds, micros);
	}
	fOutput->Append(head, static_cast<size_t>(used));
	fFirstFrame = false;

	fHasChild.assign(1, false);
	if (details != nullptr) {
		FrameFieldSink sink = {sizeof(FrameFieldSink), this, &OpenField,
			&CloseField};
		details(bytes, length, &sink);
	} else {
		FrameField field = {"data.data",
			"Frame bytes (the decoder add-on "
			"gives no details)",
			kFrameValueBytes, 0, bytes, length, 0, length};
		Open(field);
		Close();
	}
	// A sink left open by a faulty add-on still makes whole output.
	while (fHasChild.size() > 1)
		Close();
	if (fFormat == kJson)
		fOutput->Append("]}", 2);
}


void
DetailsFormatter::OpenField(void* cookie, const FrameField* field)
{
	static_cast<DetailsFormatter*>(cookie)->Open(*field);
}


void
DetailsFormatter::CloseField(void* cookie)
{
	static_cast<DetailsFormatter*>(cookie)->Close();
}


void
DetailsFormatter::Open(const FrameField& field)
{
	size_t depth = fHasChild.size() - 1;
	if (fFormat == kText) {
		size_t indent = 4 * depth;
		size_t label = strlen(field.fLabel);
		char* room = fOutput->Reserve(indent);
		memset(room, ' ', indent);
		fOutput->Advance(indent);
		fOutput->Append(field.fLabel, label);
		fOutput->Append("\n", 1);
		fHasChild.push_back(false);
		return;
	}

	if (fHasChild.back())
		fOutput->Append(",", 1);
	fHasChild.back() = true;
	fHasChild.push_back(false);

	fOutput->Append("{\"name\":", 8);
	AppendJsonString(reinterpret_cast<const uint8*>(field.fName),
		strlen(field.fName), false);
	fOutput->Append(",\"label\":", 9);
	AppendJsonString(reinterpret_cast<const uint8*>(field.fLabel),
		strlen(field.fLabel), false);
	fOutput->Append(",\"value\":", 9);
	switch (field.fKind) {
		case kFrameValueNumber:
			AppendNumber(field.fNumber);
			break;
		case kFrameValueFlag:
			if (field.fNumber != 0)
				fOutput->Append("true", 4);
			else
				fOutput->Append("false", 5);
			break;
		case kFrameValueText:
			AppendJsonString(field.fBytes, field.fByteCount, true);
			break;
		case kFrameValueAddress:
		{
			char text[20];
			char* cursor = text;
			*cursor++ = '"';
			for (uint32 i = 0; i < 6 && i < field.fByteCount; i++) {
				if (i > 0)
					*cursor++ = ':';
				*cursor++ = kHexDigits[field.fBytes[i] >> 4];
				*cursor++ = kHexDigits[field.fBytes[i] & 0x0f];
			}
			*cursor++ = '"';
			fOutput->Append(text, cursor - text);
			break;
		}
		case kFrameValueBytes:
			fOutput->Append("\"", 1);
			AppendHex(field.fBytes, field.fByteCount);
			fOutput->Append("\"", 1);
			break;
		default:
			fOutput->Append("null", 4);
			break;
	}
	fOutput->Append(",\"offset\":", 10);
	AppendNumber(field.fOffset);
	fOutput->Append(",\"length\":", 10);
	AppendNumber(field.fLength);
	fOutput->Append(",\"children\":[", 13);
}


void
DetailsFormatter::Close()
{
	if (fHasChild.size() <= 1)
		return;
	fHasChild.pop_back();
	if (fFormat == kJson)
		fOutput->Append("]}", 2);
}


void
DetailsFormatter::AppendNumber(uint64 value)
{
	char* room = fOutput->Reserve(24);
	fOutput->Advance(std::to_chars(room, room + 24, value).ptr - room);
}


void
DetailsFormatter::AppendHex(const uint8* bytes, size_t length)
{
	for (size_t done = 0; done < length;) {
		size_t count = length - done < kChunk ? length - done : kChunk;
		char* room = fOutput->Reserve(2 * count);
		for (size_t i = 0; i < count; i++) {
			room[2 * i] = kHexDigits[bytes[done + i] >> 4];
			room[2 * i + 1] = kHexDigits[bytes[done + i] & 0x0f];
		}
		fOutput->Advance(2 * count);
		done += count;
	}
}


// A frame's text (an SSID) is any bytes: as code points of their numbers
// they make valid JSON that gives the frame's bytes back.
void
DetailsFormatter::AppendJsonString(const uint8* text, size_t length, bool bytes)
{
	fOutput->Append("\"", 1);
	for (size_t done = 0; done < length;) {
		size_t count = length - done < kChunk ? length - done : kChunk;
		char* room = fOutput->Reserve(6 * count);
		char* cursor = room;
		for (size_t i = 0; i < count; i++) {
			uint8 byte = text[done + i];
			if (byte == '"' || byte == '\\') {
				*cursor++ = '\\';
				*cursor++ = static_cast<char>(byte);
			} else if (byte < 0x20 || byte == 0x7f || (bytes && byte > 0x7f)) {
				memcpy(cursor, "\\u00", 4);
				cursor[4] = kHexDigits[byte >> 4];
				cursor[5] = kHexDigits[byte & 0x0f];
				cursor += 6;
			} else
				*cursor++ = static_cast<char>(byte);
		}
		fOutput->Advance(cursor - room);
		done += count;
	}
	fOutput->Append("\"", 1);
}
