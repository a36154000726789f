/*
 * Turns the nested fields of decoded frames into indented text or a JSON array. The caller runs
 * Begin, then Frame for each frame, then End, because fFirstFrame carries the separators from one
 * frame to the next. Frame writes the heading and gives the decoder a sink whose callbacks lead to
 * Open and Close. Those keep fHasChild as a stack of open levels, which yields the indentation in
 * text and the commas and brackets in JSON. JSON strings are copied in runs that need no escape,
 * with the bytes between them escaped one at a time.
 */
#include "cli/DetailsFormatter.h"

#include "cli/OutputBuffer.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

const char kHexDigits[] = "0123456789abcdef";
const int64 kMicrosPerSecond = 1000000;
// Limits a single piece in the chunked writers, so the room they ask for does not grow with the
// value.
const size_t kChunk = 1024;

// Multiplying this by a byte value repeats that byte in all eight positions; kHighs picks each
// byte's top bit.
const uint64 kOnes = 0x0101010101010101ull;
const uint64 kHighs = 0x8080808080808080ull;


// Whether any of the eight bytes needs an escape in a JSON string: below
// 0x20, '"', '\\' or 0x7f, and with bytes also anything from 0x80.
inline bool
NeedsEscape(uint64 word, bool bytes)
{
	// A zero byte borrows and gets its top bit set: 0x00 - 0x01 gives 0xff, while 0x80 gives 0x7f
	// and stays unflagged. A borrow can wrongly flag a byte above a real zero, so the result only
	// tells whether there is a match, not where.
	auto zero = [](uint64 value) { return (value - kOnes) & ~value & kHighs; };
	// The same borrow finds control bytes: 0x1f - 0x20 sets the top bit and 0x20 - 0x20 does not.
	// Masking with ~word drops bytes from 0x80 up, which the bytes case adds back.
	uint64 flagged = ((word - 0x20 * kOnes) & ~word & kHighs)
		| zero(word ^ ('"' * kOnes)) | zero(word ^ ('\\' * kOnes))
		| zero(word ^ (0x7f * kOnes));
	if (bytes)
		flagged |= word & kHighs;
	return flagged != 0;
}


// The bytes from text on that go into a JSON string as they are.
size_t
CleanRun(const uint8* text, size_t length, bool bytes)
{
	// Tries 16 bytes at a time where SSE2 exists, then 8, then single bytes; all three steps apply
	// the same escape test.
	size_t run = 0;
#ifdef __SSE2__
	const __m128i quote = _mm_set1_epi8('"');
	const __m128i backslash = _mm_set1_epi8('\\');
	const __m128i erase = _mm_set1_epi8(0x7f);
	const __m128i control = _mm_set1_epi8(0x1f);
	for (; run + 16 <= length; run += 16) {
		__m128i chunk = _mm_loadu_si128(
			reinterpret_cast<const __m128i*>(text + run));
		// Unsigned x <= 0x1f exactly when min(x, 0x1f) == x.
		__m128i flagged
			= _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, quote),
							   _mm_cmpeq_epi8(chunk, backslash)),
				_mm_or_si128(_mm_cmpeq_epi8(chunk, erase),
					_mm_cmpeq_epi8(_mm_min_epu8(chunk, control), chunk)));
		int mask = _mm_movemask_epi8(flagged);
		// The mask takes the top bit of each byte, which is set exactly from 0x80 up.
		if (bytes)
			mask |= _mm_movemask_epi8(chunk);
		// Bit n stands for byte n, so the lowest set bit is the first byte to escape: a mask of
		// 0x0008 ends the run 3 bytes further on.
		if (mask != 0)
			return run + __builtin_ctz(mask);
	}
#endif
	for (; run + 8 <= length; run += 8) {
		uint64 word;
		memcpy(&word, text + run, 8);
		// The word test gives no position; the byte loop below finds it within these eight bytes.
		if (NeedsEscape(word, bytes))
			break;
	}
	for (; run < length; run++) {
		uint8 byte = text[run];
		if (byte < 0x20 || byte == '"' || byte == '\\' || byte == 0x7f
			|| (bytes && byte >= 0x80))
			break;
	}
	return run;
}


// Writes text as a JSON string at cursor, which has room for 6 * length + 2
// characters; returns the end.
char*
PutJsonString(char* cursor, const uint8* text, size_t length, bool bytes)
{
	*cursor++ = '"';
	size_t done = 0;
	while (done < length) {
		size_t run = CleanRun(text + done, length - done, bytes);
		memcpy(cursor, text + done, run);
		cursor += run;
		done += run;
		if (done == length)
			break;
		uint8 byte = text[done++];
		if (byte == '"' || byte == '\\') {
			*cursor++ = '\\';
			*cursor++ = static_cast<char>(byte);
		} else {
			memcpy(cursor, "\\u00", 4);
			cursor[4] = kHexDigits[byte >> 4];
			cursor[5] = kHexDigits[byte & 0x0f];
			cursor += 6;
		}
	}
	*cursor++ = '"';
	return cursor;
}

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
	// Without frames the output is "[]"; otherwise the bracket goes on a line of its own after the
	// last frame.
	if (fFormat == kJson)
		fOutput->Append(fFirstFrame ? "]\n" : "\n]\n", fFirstFrame ? 2 : 3);
}


void
DetailsFormatter::Frame(uint64 number, int64 timestamp, const uint8* bytes,
	uint32 length, decode_frame_details_func details)
{
	// Stamps before 1970 are written with the sign on the whole value.
	const char* sign = timestamp < 0 ? "-" : "";
	// Converting before negating keeps the smallest int64 from overflowing. A stamp of -1500000
	// gives 1 second and 500000 micros, written as -1.500000.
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

	// The bottom entry stands for the frame's own "fields" list, so a size of 1 means that no
	// field is open.
	fHasChild.assign(1, false);
	// Without a decoder the whole frame becomes a single bytes field, sent through the same Open
	// and Close.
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
	// Closes the "fields" array and the frame's object.
	if (fFormat == kJson)
		fOutput->Append("]}", 2);
}


// Plain function for the sink's callback; the cookie is the formatter that Frame put there.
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
	// Counts the fields already open: with two open, a text label is indented by 8 spaces.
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

	// Read before the parent is marked: the first child gets no comma, later ones do. The pushed
	// entry is this field's own level, which Close removes.
	bool sibling = fHasChild.back();
	fHasChild.back() = true;
	fHasChild.push_back(false);

	size_t nameLength = strlen(field.fName);
	size_t labelLength = strlen(field.fLabel);
	size_t textLength = field.fKind == kFrameValueText ? field.fByteCount : 0;
	// Everything but a bytes value in one go, escapes and numbers at their
	// longest; only a text beyond any an 802.11 frame holds is cut in
	// chunks.
	const size_t kFixed = 128;
	// The factor 6 covers strings made wholly of escapes. The fixed part covers 60 characters of
	// keys and punctuation plus quotes, numbers or an address. A name and label of 30 characters
	// together ask for 308.
	if (6 * (nameLength + labelLength + textLength) + kFixed
		> OutputBuffer::kCapacity) {
		OpenInParts(field, sibling);
		return;
	}
	char* room = fOutput->Reserve(
		6 * (nameLength + labelLength + textLength) + kFixed);
	char* cursor = room;
	auto put = [&cursor](const char* text, size_t length) {
		memcpy(cursor, text, length);
		cursor += length;
	};
	if (sibling)
		*cursor++ = ',';
	put("{\"name\":", 8);
	cursor = PutJsonString(cursor, reinterpret_cast<const uint8*>(field.fName),
		nameLength, false);
	put(",\"label\":", 9);
	cursor = PutJsonString(cursor, reinterpret_cast<const uint8*>(field.fLabel),
		labelLength, false);
	put(",\"value\":", 9);
	switch (field.fKind) {
		case kFrameValueNumber:
			// to_chars adds no terminator and returns the end; a 64-bit number has at most 20
			// digits, so 24 is enough.
			cursor = std::to_chars(cursor, cursor + 24, field.fNumber).ptr;
			break;
		case kFrameValueFlag:
			if (field.fNumber != 0)
				put("true", 4);
			else
				put("false", 5);
			break;
		case kFrameValueText:
			cursor = PutJsonString(cursor, field.fBytes, textLength, true);
			break;
		case kFrameValueAddress:
			*cursor++ = '"';
			// An address shorter than six bytes gives fewer pairs instead of reading past its end.
			for (uint32 i = 0; i < 6 && i < field.fByteCount; i++) {
				if (i > 0)
					*cursor++ = ':';
				*cursor++ = kHexDigits[field.fBytes[i] >> 4];
				*cursor++ = kHexDigits[field.fBytes[i] & 0x0f];
			}
			*cursor++ = '"';
			break;
		case kFrameValueBytes:
			*cursor++ = '"';
			// AppendHex reserves room itself, so what is written so far must be handed over first.
			// Afterwards room and cursor start afresh, or the last Advance would count from the
			// old position.
			fOutput->Advance(cursor - room);
			AppendHex(field.fBytes, field.fByteCount);
			room = fOutput->Reserve(kFixed);
			cursor = room;
			*cursor++ = '"';
			break;
		default:
			put("null", 4);
			break;
	}
	put(",\"offset\":", 10);
	cursor = std::to_chars(cursor, cursor + 24, field.fOffset).ptr;
	put(",\"length\":", 10);
	cursor = std::to_chars(cursor, cursor + 24, field.fLength).ptr;
	put(",\"children\":[", 13);
	fOutput->Advance(cursor - room);
}


// A field too long to write in one go (only an add-on that breaks the
// labels' bounds makes one), in pieces.
void
DetailsFormatter::OpenInParts(const FrameField& field, bool sibling)
{
	// Open has already pushed this field's level, so the comma decision has to be passed in.
	if (sibling)
		fOutput->Append(",", 1);
	fOutput->Append("{\"name\":", 8);
	AppendJsonString(reinterpret_cast<const uint8*>(field.fName),
		strlen(field.fName), false);
	fOutput->Append(",\"label\":", 9);
	AppendJsonString(reinterpret_cast<const uint8*>(field.fLabel),
		strlen(field.fLabel), false);
	fOutput->Append(",\"value\":", 9);
	// Only a text value is written out here; the other kinds become null.
	if (field.fKind == kFrameValueText)
		AppendJsonString(field.fBytes, field.fByteCount, true);
	else
		fOutput->Append("null", 4);
	fOutput->Append(",\"offset\":", 10);
	AppendNumber(field.fOffset);
	fOutput->Append(",\"length\":", 10);
	AppendNumber(field.fLength);
	fOutput->Append(",\"children\":[", 13);
}


void
DetailsFormatter::Close()
{
	// The bottom entry belongs to the frame, so a surplus close from a decoder is ignored and
	// cannot unbalance the brackets.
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
		// 2500 bytes go out as 1024, 1024 and 452, each byte as two digits.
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
	// Gives the same result as PutJsonString, but appends piece by piece and so needs no room for
	// the whole string at once.
	fOutput->Append("\"", 1);
	size_t done = 0;
	while (done < length) {
		size_t run = CleanRun(text + done, length - done, bytes);
		for (size_t at = 0; at < run;) {
			size_t count = run - at < kChunk ? run - at : kChunk;
			fOutput->Append(reinterpret_cast<const char*>(text + done + at),
				count);
			at += count;
		}
		done += run;
		if (done == length)
			break;
		uint8 byte = text[done++];
		char escaped[6];
		if (byte == '"' || byte == '\\') {
			escaped[0] = '\\';
			escaped[1] = static_cast<char>(byte);
			fOutput->Append(escaped, 2);
		} else {
			memcpy(escaped, "\\u00", 4);
			escaped[4] = kHexDigits[byte >> 4];
			escaped[5] = kHexDigits[byte & 0x0f];
			fOutput->Append(escaped, 6);
		}
	}
	fOutput->Append("\"", 1);
}
