/*
 * Turns a frame's bytes into fields for a caller's sink, with a formatted label and a byte range
 * for each. The public writers gather their arguments and pass them to Emit, which cuts the range
 * to the frame, builds the label and calls the sink. Open leaves its field open for children until
 * Close, while the other writers close theirs at once; the destructor closes what remains. The
 * integer readers check no bounds, so a caller asks Has first, whereas the two text helpers check
 * each byte themselves and return buffers that their next call overwrites.
 */
#include "addons/802.11/FieldWriter.h"

#include "addons/802.11/LabelText.h"

#include <cstdio>

namespace {

const char kHexDigits[] = "0123456789abcdef";


}


FieldWriter::FieldWriter(const uint8* bytes, uint32 length,
	const FrameFieldSink* sink) :
	fBytes(bytes),
	fLength(bytes != nullptr ? length : 0),
	fSink(sink),
	fDepth(0)
{
	// A sink from a caller built against an older, smaller layout gets
	// nothing rather than calls through fields it does not have.
	if (fSink != nullptr
		&& (fSink->fSize < sizeof(FrameFieldSink) || fSink->fOpen == nullptr
			|| fSink->fClose == nullptr))
		fSink = nullptr;
}


FieldWriter::~FieldWriter()
{
	while (fDepth > 0)
		Close();
}


uint16
FieldWriter::Le16(uint32 offset) const
{
	return static_cast<uint16>(fBytes[offset] | fBytes[offset + 1] << 8);
}


uint32
FieldWriter::Le32(uint32 offset) const
{
	// The upper half is widened before the shift, because a uint16 would be promoted to a signed
	// int, where 0x8000 << 16 does not fit.
	return static_cast<uint32>(Le16(offset))
		| static_cast<uint32>(Le16(offset + 2)) << 16;
}


uint64
FieldWriter::Le64(uint32 offset) const
{
	return static_cast<uint64>(Le32(offset))
		| static_cast<uint64>(Le32(offset + 4)) << 32;
}


uint32
FieldWriter::Be24(uint32 offset) const
{
	return static_cast<uint32>(fBytes[offset]) << 16
		| static_cast<uint32>(fBytes[offset + 1]) << 8 | fBytes[offset + 2];
}


uint32
FieldWriter::Be32(uint32 offset) const
{
	return Be24(offset) << 8 | fBytes[offset + 3];
}


void
FieldWriter::Open(const char* name, uint32 kind, uint64 number, uint32 offset,
	uint32 length, const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	Emit(true, name, kind, number, offset, length, format, arguments);
	va_end(arguments);
}


void
FieldWriter::Close()
{
	// A Close without a matching Open is dropped, so the sink gets no close for a field it did not
	// see opened.
	if (fDepth == 0)
		return;
	fDepth--;
	if (fSink != nullptr)
		fSink->fClose(fSink->fCookie);
}


void
FieldWriter::Group(const char* name, uint32 offset, uint32 length,
	const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	Emit(false, name, kFrameValueNone, 0, offset, length, format, arguments);
	va_end(arguments);
}


void
FieldWriter::Number(const char* name, uint32 offset, uint32 length,
	uint64 value, const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	Emit(false, name, kFrameValueNumber, value, offset, length, format,
		arguments);
	va_end(arguments);
}


void
FieldWriter::Flag(const char* name, uint32 offset, uint32 length, bool value,
	const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	Emit(false, name, kFrameValueFlag, value ? 1 : 0, offset, length, format,
		arguments);
	va_end(arguments);
}


void
FieldWriter::Address(const char* name, uint32 offset, const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	Emit(false, name, kFrameValueAddress, 0, offset, 6, format, arguments);
	va_end(arguments);
}


void
FieldWriter::Text(const char* name, uint32 offset, uint32 length,
	const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	Emit(false, name, kFrameValueText, 0, offset, length, format, arguments);
	va_end(arguments);
}


void
FieldWriter::Bytes(const char* name, uint32 offset, uint32 length,
	const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	Emit(false, name, kFrameValueBytes, 0, offset, length, format, arguments);
	va_end(arguments);
}


void
FieldWriter::Malformed(uint32 offset, uint32 length, const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	Emit(false, "_ws.malformed", kFrameValueNone, 0, offset, length, format,
		arguments);
	va_end(arguments);
}


const char*
FieldWriter::AddressText(uint32 offset)
{
	// A byte past the frame's end reads as 00, so a frame ending in ab cd gives
	// "ab:cd:00:00:00:00" from that offset.
	for (uint32 i = 0; i < 6; i++) {
		uint8 byte = Has(offset + i, 1) ? fBytes[offset + i] : 0;
		fAddress[3 * i] = kHexDigits[byte >> 4];
		fAddress[3 * i + 1] = kHexDigits[byte & 0x0f];
		fAddress[3 * i + 2] = ':';
	}
	// The sixth round leaves a colon in the last of the 18 places, and the terminator replaces it.
	fAddress[sizeof(fAddress) - 1] = '\0';
	return fAddress;
}


const char*
FieldWriter::EscapedText(uint32 offset, uint32 length)
{
	uint32 out = 0;
	for (uint32 i = 0; i < length && Has(offset + i, 1); i++) {
		uint8 byte = fBytes[offset + i];
		// Keeps room for a four-character escape and the terminator, whatever the next byte is:
		// with 160 places the text stops once out passes 155.
		if (out + 5 > sizeof(fEscaped))
			break;
		if (byte >= 0x20 && byte < 0x7f && byte != '\\')
			fEscaped[out++] = static_cast<char>(byte);
		else {
			fEscaped[out++] = '\\';
			fEscaped[out++] = 'x';
			fEscaped[out++] = kHexDigits[byte >> 4];
			fEscaped[out++] = kHexDigits[byte & 0x0f];
		}
	}
	fEscaped[out] = '\0';
	return fEscaped;
}


void
FieldWriter::Emit(bool open, const char* name, uint32 kind, uint64 number,
	uint32 offset, uint32 length, const char* format, va_list arguments)
{
	// The depth grows even without a sink, so that the matching Close finds a level to take off.
	if (open)
		fDepth++;
	if (fSink == nullptr)
		return;

	// The offset is cut first, so the subtraction below cannot wrap. In a 30-byte frame, offset 28
	// with length 6 becomes length 2.
	if (offset > fLength)
		offset = fLength;
	if (length > fLength - offset)
		length = fLength - offset;

	char label[512];
	va_list copy;
	// Formatting can use up an argument list, so Format gets a copy and the original stays unread
	// for vsnprintf.
	va_copy(copy, arguments);
	bool known = LabelText(label, sizeof(label)).Format(format, copy);
	va_end(copy);
	if (!known)
		vsnprintf(label, sizeof(label), format, arguments);

	// The field and its label live on the stack, so the sink may use these pointers only until
	// fOpen returns.
	FrameField field;
	field.fName = name;
	field.fLabel = label;
	field.fKind = kind;
	field.fNumber = number;
	field.fBytes = nullptr;
	field.fByteCount = 0;
	field.fOffset = offset;
	field.fLength = length;
	if (kind == kFrameValueText || kind == kFrameValueBytes
		|| kind == kFrameValueAddress) {
		field.fBytes = fBytes + offset;
		field.fByteCount = length;
		// An address cut by the frame's end is shown as bytes.
		if (kind == kFrameValueAddress && length != 6)
			field.fKind = kFrameValueBytes;
	}
	fSink->fOpen(fSink->fCookie, &field);
	if (!open)
		fSink->fClose(fSink->fCookie);
}
