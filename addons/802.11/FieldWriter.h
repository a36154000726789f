#ifndef RAYDRIFT_ADDON_FIELD_WRITER_H
#define RAYDRIFT_ADDON_FIELD_WRITER_H

#include "handler/FrameDetails.h"

#include <SupportDefs.h>

#include <cstdarg>

// The details decoder's one reader of frame bytes and one writer of fields.
// Every read goes through Has first; every field it hands to the sink is cut
// to the frame, so a decoding mistake can show a wrong field but never one
// that points past the frame's end.
class FieldWriter {
public:
	FieldWriter(const uint8* bytes, uint32 length, const FrameFieldSink* sink);
	// Closes what is still open, so the sink always sees a whole tree.
	~FieldWriter();

	uint32 Length() const
	{
		return fLength;
	}
	bool Has(uint32 offset, uint32 count) const
	{
		return offset <= fLength && count <= fLength - offset;
	}
	// Bytes left from offset, 0 past the end.
	uint32 Left(uint32 offset) const
	{
		return offset < fLength ? fLength - offset : 0;
	}

	// These read bytes that Has vouched for.
	uint8 U8(uint32 offset) const
	{
		return fBytes[offset];
	}
	uint16 Le16(uint32 offset) const;
	uint32 Le32(uint32 offset) const;
	uint64 Le64(uint32 offset) const;
	uint32 Be24(uint32 offset) const;
	uint32 Be32(uint32 offset) const;
	const uint8* At(uint32 offset) const
	{
		return fBytes + offset;
	}

	// Labels are printf formats. Open starts a field whose children follow
	// until Close.
	void Open(const char* name, uint32 kind, uint64 number, uint32 offset,
		uint32 length, const char* format, ...)
		__attribute__((format(printf, 7, 8)));
	void Close();

	void Group(const char* name, uint32 offset, uint32 length,
		const char* format, ...) __attribute__((format(printf, 5, 6)));
	void Number(const char* name, uint32 offset, uint32 length, uint64 value,
		const char* format, ...) __attribute__((format(printf, 6, 7)));
	void Flag(const char* name, uint32 offset, uint32 length, bool value,
		const char* format, ...) __attribute__((format(printf, 6, 7)));
	// The value is the field's own bytes.
	void Address(const char* name, uint32 offset, const char* format, ...)
		__attribute__((format(printf, 4, 5)));
	void Text(const char* name, uint32 offset, uint32 length,
		const char* format, ...) __attribute__((format(printf, 5, 6)));
	void Bytes(const char* name, uint32 offset, uint32 length,
		const char* format, ...) __attribute__((format(printf, 5, 6)));
	// Says what is wrong with the frame at offset.
	void Malformed(uint32 offset, uint32 length, const char* format, ...)
		__attribute__((format(printf, 4, 5)));

	// "aa:bb:cc:dd:ee:ff" of the six bytes at offset.
	const char* AddressText(uint32 offset);
	// The bytes as text with anything not printable ASCII as \xNN, cut to
	// fit the writer's buffer.
	const char* EscapedText(uint32 offset, uint32 length);

private:
	FieldWriter(const FieldWriter&) = delete;
	FieldWriter& operator=(const FieldWriter&) = delete;

	void Emit(bool open, const char* name, uint32 kind, uint64 number,
		uint32 offset, uint32 length, const char* format, va_list arguments);

	const uint8* fBytes;
	uint32 fLength;
	const FrameFieldSink* fSink;
	uint32 fDepth;
	char fAddress[18];
	char fEscaped[160];
};

#endif
