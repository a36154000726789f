/*
 * Reads classic pcap files from an InputBuffer, one record per call. Start takes the file header,
 * which settles byte order, stamp unit and link type for the records, so it must succeed before
 * Next. Next hands out data without copying it and consumes those bytes only when called again. A
 * file that ends inside a record header ends normally, while one that ends inside the data is
 * reported as cut off.
 */
#include "cli/PcapReader.h"

#include "cli/ByteOrder.h"
#include "cli/InputBuffer.h"

#include <cinttypes>

namespace {

const size_t kFileHeaderSize = 24;
const size_t kRecordHeaderSize = 16;

const uint32 kMicroMagic = 0xa1b2c3d4;
const uint32 kNanoMagic = 0xa1b23c4d;
const uint32 kMicroMagicSwapped = 0xd4c3b2a1;
const uint32 kNanoMagicSwapped = 0x4d3cb2a1;

// The link type field's upper bits may announce an FCS on every frame, in
// 16-bit words.
const uint32 kFcsPresent = 0x04000000;

const int64 kMicrosPerSecond = 1000000;

}


PcapReader::PcapReader(InputBuffer* input, uint32 maxLength, bool skipLong) :
	fInput(input),
	fMaxLength(maxLength),
	fSkipLong(skipLong),
	fBigEndian(false),
	fNanosecond(false),
	fNetwork(0),
	fFcsLength(0),
	fNumber(0),
	fPending(0)
{
}


bool
PcapReader::Recognizes(const uint8* magic)
{
	// Reads little-endian whatever the file's order, so a big-endian file shows as a swapped
	// value: bytes a1 b2 c3 d4 read as 0xd4c3b2a1.
	uint32 value = ReadUint32(magic, false);
	return value == kMicroMagic || value == kNanoMagic
		|| value == kMicroMagicSwapped || value == kNanoMagicSwapped;
}


bool
PcapReader::Start()
{
	const uint8* header = fInput->Peek(kFileHeaderSize);
	if (header == nullptr) {
		if (fInput->Failed())
			Fail("cannot read: %s", fInput->ReadError().c_str());
		else
			Fail("too short for a pcap file header (%zu of 24 bytes)",
				fInput->Available());
		return false;
	}

	switch (ReadUint32(header, false)) {
		case kMicroMagic:
			break;
		case kNanoMagic:
			fNanosecond = true;
			break;
		case kMicroMagicSwapped:
			fBigEndian = true;
			break;
		case kNanoMagicSwapped:
			fBigEndian = true;
			fNanosecond = true;
			break;
		default:
			Fail("not a pcap file (magic number %02x %02x %02x %02x)",
				header[0], header[1], header[2], header[3]);
			return false;
	}

	fNetwork = ReadUint32(header + 20, fBigEndian);
	// The top four bits count the words: 0x24000069 gives 2 words, so 4 bytes of FCS, and Next
	// masks the link type out as 0x69, which is 105.
	if ((fNetwork & kFcsPresent) != 0)
		fFcsLength = (fNetwork >> 28) * 2;
	fInput->Consume(kFileHeaderSize);
	return true;
}


RecordReader::Result
PcapReader::Next(CaptureRecord* record)
{
	// The previous record stayed in the input so that its fData remained valid; that ends here.
	fInput->Consume(fPending);
	fPending = 0;

	uint64 offset = fInput->Offset();
	const uint8* header = fInput->Peek(kRecordHeaderSize);
	if (header == nullptr) {
		if (fInput->Failed()) {
			return Fail("record %" PRIu64 " at offset %" PRIu64
						": cannot read: %s",
				fNumber + 1, offset, fInput->ReadError().c_str());
		}
		// As the capture store reads it: a record header cut short is
		// the end of the file.
		fTrailingBytes = static_cast<uint32>(fInput->Available());
		return kEnd;
	}
	// Counted only once a whole header is there, which is why the read error above names fNumber +
	// 1.
	fNumber++;

	uint32 seconds = ReadUint32(header, fBigEndian);
	uint32 fraction = ReadUint32(header + 4, fBigEndian);
	uint32 captured = ReadUint32(header + 8, fBigEndian);
	uint32 original = ReadUint32(header + 12, fBigEndian);

	record->fNumber = fNumber;
	record->fOffset = offset;
	record->fBlockName = nullptr;
	record->fLinkType = fNetwork & 0xffff;
	record->fFcsLength = fFcsLength;
	record->fHasTimestamp = true;
	// Nanoseconds are cut, not rounded: 5 seconds and 1999 nanoseconds give 5000001.
	record->fTimestamp = static_cast<int64>(seconds) * kMicrosPerSecond
		+ (fNanosecond ? fraction / 1000 : fraction);
	record->fTooLong = false;
	record->fData = nullptr;
	record->fCapturedLength = captured;
	record->fOriginalLength = original;

	// Must come before the Peek of the data, as a longer record need not fit in the input's
	// buffer.
	if (captured > fMaxLength) {
		if (!fSkipLong) {
			return Fail("record %" PRIu64 " at offset %" PRIu64 ": %" PRIu32
						" bytes, more than the %" PRIu32 " a record may hold",
				fNumber, offset, captured, fMaxLength);
		}
		// Header and data are both taken from the input here, so fPending stays 0 and the next
		// call begins at the following record.
		fInput->Consume(kRecordHeaderSize);
		if (!fInput->Skip(captured)) {
			return DataMissing(offset, captured,
				fInput->Offset() - offset - kRecordHeaderSize);
		}
		record->fTooLong = true;
		return kRecord;
	}

	const uint8* data = fInput->Peek(kRecordHeaderSize + captured);
	if (data == nullptr) {
		return DataMissing(offset, captured,
			fInput->Available() - kRecordHeaderSize);
	}
	record->fData = data + kRecordHeaderSize;
	fPending = kRecordHeaderSize + captured;
	return kRecord;
}


bool
PcapReader::IsBigEndian() const
{
	return fBigEndian;
}


bool
PcapReader::IsNanosecond() const
{
	return fNanosecond;
}


uint32
PcapReader::Network() const
{
	return fNetwork;
}


RecordReader::Result
PcapReader::DataMissing(uint64 offset, uint32 captured, uint64 present)
{
	// Tested first, or a read error would be reported as a file that was cut off.
	if (fInput->Failed()) {
		return Fail("record %" PRIu64 " at offset %" PRIu64 ": cannot read: %s",
			fNumber, offset, fInput->ReadError().c_str());
	}
	return CutOff("record %" PRIu64 " at offset %" PRIu64
				  " is cut off: %" PRIu32 " bytes of data announced, %" PRIu64
				  " present",
		fNumber, offset, captured, present);
}


uint32
PcapReader::FcsLength() const
{
	return fFcsLength;
}
