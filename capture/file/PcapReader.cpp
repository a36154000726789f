/*
 * Walks a classic pcap file record by record. Start must succeed first, since it learns the byte
 * order, stamp unit and link type that Next applies to each record. Next hands out a pointer into
 * the input's buffer, so it leaves the record unconsumed, notes its size in fPending and moves
 * past it only on the following call. Errors tell a failed read from input that simply ends.
 */
#include "capture/file/PcapReader.h"

#include "capture/file/InputBuffer.h"

#include <cinttypes>

PcapReader::PcapReader(InputBuffer* input, uint32 maxLength, bool skipLong) :
	fInput(input),
	fMaxLength(maxLength),
	fSkipLong(skipLong),
	fHeader{false, false, 0},
	fLinkType(0),
	fFcsLength(0),
	fNumber(0),
	fPending(0)
{
}


bool
PcapReader::Start()
{
	const uint8* header = fInput->Peek(PcapFormat::kFileHeaderSize);
	if (header == nullptr) {
		if (fInput->Failed())
			Fail("cannot read: %s", fInput->ReadError().c_str());
		else
			Fail("too short for a pcap file header (%zu of %zu bytes)",
				fInput->Available(), PcapFormat::kFileHeaderSize);
		return false;
	}

	if (!PcapFormat::ReadFileHeader(header, &fHeader)) {
		Fail("not a pcap file (magic number %02x %02x %02x %02x)", header[0],
			header[1], header[2], header[3]);
		return false;
	}
	fLinkType = PcapFormat::LinkType(fHeader.fNetwork);
	fFcsLength = PcapFormat::FcsLength(fHeader.fNetwork);
	// Consumed only once the header is accepted; on failure the input stays at the same offset.
	fInput->Consume(PcapFormat::kFileHeaderSize);
	return true;
}


RecordReader::Result
PcapReader::Next(CaptureRecord* record)
{
	// The previous record's data was still in the caller's hands until now. On the first call, and
	// after a skipped record, fPending is 0 and this does nothing.
	fInput->Consume(fPending);
	fPending = 0;

	uint64 offset = fInput->Offset();
	const uint8* header = fInput->Peek(PcapFormat::kRecordHeaderSize);
	if (header == nullptr) {
		if (fInput->Failed()) {
			// The count goes up only once a header is there, so the record being read is one
			// further.
			return Fail("record %" PRIu64 " at offset %" PRIu64
						": cannot read: %s",
				fNumber + 1, offset, fInput->ReadError().c_str());
		}
		// As the capture store reads it: a record header cut short is
		// the end of the file.
		fTrailingBytes = static_cast<uint32>(fInput->Available());
		return kEnd;
	}
	fNumber++;

	PcapFormat::RecordHeader fields;
	// The fields are copied out because the second Peek below may move the buffer and leave header
	// stale.
	PcapFormat::ReadRecordHeader(header, fHeader.fBigEndian, &fields);
	uint32 captured = fields.fCapturedLength;

	record->fNumber = fNumber;
	record->fOffset = offset;
	record->fBlockName = nullptr;
	record->fLinkType = fLinkType;
	record->fFcsLength = fFcsLength;
	record->fHasTimestamp = true;
	record->fTimestamp = PcapFormat::Timestamp(fields, fHeader.fNanosecond);
	record->fTooLong = false;
	record->fData = nullptr;
	record->fCapturedLength = captured;
	record->fOriginalLength = fields.fOriginalLength;

	if (captured > fMaxLength) {
		// The length is checked before any Peek for the data, so a huge value in a damaged file
		// never asks more of the buffer than maxLength and a header.
		if (!fSkipLong) {
			return Fail("record %" PRIu64 " at offset %" PRIu64 ": %" PRIu32
						" bytes, more than the %" PRIu32 " a record may hold",
				fNumber, offset, captured, fMaxLength);
		}
		fInput->Consume(PcapFormat::kRecordHeaderSize);
		// Skip advances the offset even when it fails, so the offset less the record's start and
		// its 16-byte header is the data that was present.
		if (!fInput->Skip(captured)) {
			return DataMissing(offset, captured,
				fInput->Offset() - offset - PcapFormat::kRecordHeaderSize);
		}
		record->fTooLong = true;
		return kRecord;
	}

	// Peeks from the record header again, as it was not consumed: 100 captured bytes ask for 116,
	// the data starts at 16 and fPending becomes 116.
	const uint8* data = fInput->Peek(PcapFormat::kRecordHeaderSize + captured);
	if (data == nullptr) {
		// Cannot wrap: the first Peek already had the 16 header bytes buffered.
		return DataMissing(offset, captured,
			fInput->Available() - PcapFormat::kRecordHeaderSize);
	}
	record->fData = data + PcapFormat::kRecordHeaderSize;
	fPending = PcapFormat::kRecordHeaderSize + captured;
	return kRecord;
}


const PcapFormat::FileHeader&
PcapReader::Header() const
{
	return fHeader;
}


RecordReader::Result
PcapReader::DataMissing(uint64 offset, uint32 captured, uint64 present)
{
	if (fInput->Failed()) {
		return Fail("record %" PRIu64 " at offset %" PRIu64 ": cannot read: %s",
			fNumber, offset, fInput->ReadError().c_str());
	}
	return CutOff("record %" PRIu64 " at offset %" PRIu64
				  " is cut off: %" PRIu32 " bytes of data announced, %" PRIu64
				  " present",
		fNumber, offset, captured, present);
}
