#include "capture/file/PcapngReader.h"

#include "capture/file/ByteOrder.h"
#include "capture/file/InputBuffer.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>

namespace {

const uint32 kSectionHeader = 0x0a0d0d0a;
const uint32 kInterfaceDescription = 1;
const uint32 kObsoletePacket = 2;
const uint32 kSimplePacket = 3;
const uint32 kEnhancedPacket = 6;

const uint32 kByteOrderMagic = 0x1a2b3c4d;
const uint32 kByteOrderMagicSwapped = 0x4d3c2b1a;

const size_t kBlockHeaderSize = 8;
const size_t kBlockOverhead = 12;
const uint32 kMinimumSection = 28;
const uint32 kMinimumInterface = 20;
const uint32 kMinimumEnhanced = 32;
const uint32 kMinimumSimple = 16;
const uint32 kMinimumObsolete = 32;

const uint16 kOptionEnd = 0;
const uint16 kOptionResolution = 9;
const uint16 kOptionFcsLength = 13;
const uint16 kOptionOffset = 14;

const uint8 kDefaultResolution = 6;
const uint8 kBinaryResolution = 0x80;
// Bounds the interfaces kept per section to a few tens of megabytes.
const size_t kMostRuns = 1 << 20;


const char*
BlockName(uint32 type)
{
	switch (type) {
		case kSectionHeader:
			return "section header block";
		case kInterfaceDescription:
			return "interface description block";
		case kObsoletePacket:
			return "packet block";
		case kSimplePacket:
			return "simple packet block";
		case kEnhancedPacket:
			return "enhanced packet block";
		default:
			return "block";
	}
}


bool
IsPacket(uint32 type)
{
	return type == kObsoletePacket || type == kSimplePacket
		|| type == kEnhancedPacket;
}


uint32
Padded(uint32 length)
{
	return (length + 3) & ~uint32(3);
}

}


PcapngReader::PcapngReader(InputBuffer* input) :
	fInput(input),
	fBigEndian(false),
	fInSection(false),
	fInterfaceCount(0),
	fFirstSnapLength(0),
	fLastRun(0),
	fNumber(0),
	fOffset(0),
	fType(0),
	fPending(0)
{
}


bool
PcapngReader::Recognizes(const uint8* magic)
{
	return ReadUint32(magic, false) == kSectionHeader;
}


bool
PcapngReader::Start()
{
	// The first block must be a section header; Next reads it.
	const uint8* magic = fInput->Peek(4);
	if (magic == nullptr || !Recognizes(magic)) {
		Fail("not a pcapng file: it does not begin with a section header");
		return false;
	}
	return true;
}


RecordReader::Result
PcapngReader::Next(CaptureRecord* record)
{
	while (true) {
		fInput->Consume(fPending);
		fPending = 0;

		fOffset = fInput->Offset();
		const uint8* header = fInput->Peek(kBlockHeaderSize);
		if (header == nullptr) {
			if (fInput->Failed()) {
				return Fail("block %" PRIu64 " at offset %" PRIu64
							": cannot read: %s",
					fNumber + 1, fOffset, fInput->ReadError().c_str());
			}
			if (fInput->Available() == 0 && fInSection)
				return kEnd;
			fNumber++;
			fType = 0;
			return BlockCutOff("cut off: %zu bytes where a block header "
							   "needs 8",
				fInput->Available());
		}
		fNumber++;

		fType = ReadUint32(header, fBigEndian);
		if (ReadUint32(header, false) == kSectionHeader) {
			// The section's own byte order decides how its length reads.
			fType = kSectionHeader;
			const uint8* magic = fInput->Peek(kBlockOverhead);
			if (magic == nullptr) {
				if (fInput->Failed()) {
					return BlockError("cannot read: %s",
						fInput->ReadError().c_str());
				}
				return BlockCutOff("cut off before its byte-order magic");
			}
			uint32 order = ReadUint32(magic + 8, false);
			if (order == kByteOrderMagic)
				fBigEndian = false;
			else if (order == kByteOrderMagicSwapped)
				fBigEndian = true;
			else
				return BlockError("unknown byte-order magic %08" PRIx32, order);
			header = magic;
		} else if (!fInSection)
			return BlockError("not inside a section");

		uint32 length = ReadUint32(header + 4, fBigEndian);
		if (length < kBlockOverhead || length % 4 != 0) {
			return BlockError("invalid block length %" PRIu32
							  " (at least 12 and a multiple of 4)",
				length);
		}

		if (length > fInput->Capacity()) {
			Result result = SkipLargeBlock(fType, length, record);
			if (result == kError || fType == kSectionHeader
				|| fType == kInterfaceDescription || IsPacket(fType))
				return result;
			continue;
		}

		const uint8* block = fInput->Peek(length);
		if (block == nullptr) {
			if (fInput->Failed()) {
				return BlockError("cannot read: %s",
					fInput->ReadError().c_str());
			}
			return BlockCutOff("cut off: %" PRIu32 " bytes long, %zu present",
				length, fInput->Available());
		}
		uint32 trailer = ReadUint32(block + length - 4, fBigEndian);
		if (trailer != length) {
			return BlockError("its closing length %" PRIu32
							  " differs from its length %" PRIu32,
				trailer, length);
		}
		fPending = length;

		Result result;
		switch (fType) {
			case kSectionHeader:
				result = ReadSection(block, length);
				break;
			case kInterfaceDescription:
				result = ReadInterface(block, length);
				break;
			case kEnhancedPacket:
			case kSimplePacket:
			case kObsoletePacket:
				return ReadPacket(block, fType, length, record);
			default:
				result = kRecord;
				break;
		}
		if (result == kError)
			return result;
	}
}


RecordReader::Result
PcapngReader::ReadSection(const uint8* block, uint32 length)
{
	if (length < kMinimumSection) {
		return BlockError("%" PRIu32 " bytes, fewer than a section header "
						  "needs",
			length);
	}
	uint16 major = ReadUint16(block + 12, fBigEndian);
	uint16 minor = ReadUint16(block + 14, fBigEndian);
	if (major != 1) {
		return BlockError("format version %u.%u; only version 1 is known",
			major, minor);
	}
	// Interfaces are numbered within their section.
	fRuns.clear();
	fInterfaceCount = 0;
	fFirstSnapLength = 0;
	fLastRun = 0;
	fInSection = true;
	return kRecord;
}


RecordReader::Result
PcapngReader::ReadInterface(const uint8* block, uint32 length)
{
	if (length < kMinimumInterface) {
		return BlockError("%" PRIu32 " bytes, fewer than an interface "
						  "description needs",
			length);
	}

	Interface interface;
	interface.fLinkType = ReadUint16(block + 8, fBigEndian);
	uint32 snapLength = ReadUint32(block + 12, fBigEndian);
	interface.fFcsLength = 0;
	interface.fResolution = kDefaultResolution;
	interface.fOffsetSeconds = 0;

	bool haveResolution = false;
	uint32 position = 16;
	const uint32 end = length - 4;
	while (position < end) {
		if (end - position < 4) {
			return BlockError("an option header at byte %" PRIu32
							  " runs past the block's end",
				position);
		}
		uint16 code = ReadUint16(block + position, fBigEndian);
		uint16 size = ReadUint16(block + position + 2, fBigEndian);
		position += 4;
		if (code == kOptionEnd)
			break;
		if (Padded(size) > end - position) {
			return BlockError("option %u of %u bytes runs past the block's "
							  "end",
				code, size);
		}
		const uint8* value = block + position;
		switch (code) {
			case kOptionResolution:
				if (size != 1) {
					return BlockError("time stamp resolution option of %u "
									  "bytes (1 expected)",
						size);
				}
				if (!haveResolution) {
					interface.fResolution = value[0];
					haveResolution = true;
				}
				break;
			case kOptionFcsLength:
				if (size != 1) {
					return BlockError("FCS length option of %u bytes "
									  "(1 expected)",
						size);
				}
				interface.fFcsLength = value[0];
				break;
			case kOptionOffset:
				if (size != 8) {
					return BlockError("time stamp offset option of %u bytes "
									  "(8 expected)",
						size);
				}
				{
					// One 64-bit integer in the section's byte order.
					uint64 first = ReadUint32(value, fBigEndian);
					uint64 second = ReadUint32(value + 4, fBigEndian);
					uint64 raw = fBigEndian ? (first << 32 | second)
											: (second << 32 | first);
					interface.fOffsetSeconds = static_cast<int64>(raw);
				}
				break;
			default:
				break;
		}
		position += Padded(size);
	}

	if (fInterfaceCount == 0)
		fFirstSnapLength = snapLength;
	if (fRuns.empty() || !(fRuns.back().fInterface == interface)) {
		if (fRuns.size() >= kMostRuns) {
			return BlockError("the section describes more than %zu "
							  "interfaces that each differ from the one "
							  "before; more than this tool keeps",
				kMostRuns);
		}
		fRuns.push_back(Run{fInterfaceCount, interface});
	}
	fInterfaceCount++;
	return kRecord;
}


RecordReader::Result
PcapngReader::ReadPacket(const uint8* block, uint32 type, uint32 length,
	CaptureRecord* record)
{
	uint32 interfaceIndex;
	uint32 captured;
	uint32 original;
	uint32 dataOffset;
	bool hasTimestamp = true;
	uint64 units = 0;

	if (type == kEnhancedPacket || type == kObsoletePacket) {
		uint32 minimum = type == kEnhancedPacket ? kMinimumEnhanced
												 : kMinimumObsolete;
		if (length < minimum) {
			return BlockError("%" PRIu32 " bytes, fewer than its fixed "
							  "fields need",
				length);
		}
		interfaceIndex = type == kEnhancedPacket
			? ReadUint32(block + 8, fBigEndian)
			: ReadUint16(block + 8, fBigEndian);
		units = static_cast<uint64>(ReadUint32(block + 12, fBigEndian)) << 32
			| ReadUint32(block + 16, fBigEndian);
		captured = ReadUint32(block + 20, fBigEndian);
		original = ReadUint32(block + 24, fBigEndian);
		dataOffset = 28;
		if (captured > length - minimum) {
			return BlockError("captured length %" PRIu32 " exceeds the "
							  "%" PRIu32 " bytes the block holds",
				captured, length - minimum);
		}
	} else {
		if (length < kMinimumSimple) {
			return BlockError("%" PRIu32 " bytes, fewer than its fixed "
							  "fields need",
				length);
		}
		interfaceIndex = 0;
		original = ReadUint32(block + 8, fBigEndian);
		dataOffset = 12;
		hasTimestamp = false;
		captured = length - kMinimumSimple;
		if (original < captured)
			captured = original;
	}

	const Interface* found = FindInterface(interfaceIndex);
	if (found == nullptr) {
		if (fInterfaceCount == 0) {
			return BlockError("refers to interface %" PRIu32 ", but the "
							  "section describes no interface before it",
				interfaceIndex);
		}
		if (fInterfaceCount == 1) {
			return BlockError("refers to interface %" PRIu32 ", but the "
							  "section describes only interface 0 before it",
				interfaceIndex);
		}
		return BlockError("refers to interface %" PRIu32 ", but the section "
						  "describes only interfaces 0 to %" PRIu64
						  " before it",
			interfaceIndex, fInterfaceCount - 1);
	}
	const Interface& interface = *found;
	if (type == kSimplePacket && fFirstSnapLength != 0
		&& captured > fFirstSnapLength)
		captured = fFirstSnapLength;

	record->fNumber = fNumber;
	record->fOffset = fOffset;
	record->fBlockName = BlockName(type);
	record->fLinkType = interface.fLinkType;
	record->fFcsLength = interface.fFcsLength;
	record->fHasTimestamp = hasTimestamp;
	record->fTimestamp = 0;
	record->fTooLong = false;
	record->fData = block + dataOffset;
	record->fCapturedLength = captured;
	record->fOriginalLength = original;
	if (hasTimestamp && !Timestamp(interface, units, &record->fTimestamp))
		return BlockError("time stamp outside what a capture can hold");
	return kRecord;
}


RecordReader::Result
PcapngReader::SkipLargeBlock(uint32 type, uint32 length, CaptureRecord* record)
{
	if (type == kSectionHeader || type == kInterfaceDescription) {
		return BlockError("%" PRIu32 " bytes, too large to read", length);
	}
	if (!fInput->Skip(length - 4)) {
		if (fInput->Failed())
			return BlockError("cannot read: %s", fInput->ReadError().c_str());
		return BlockCutOff("cut off: %" PRIu32 " bytes long, %" PRIu64
						   " present",
			length, fInput->Offset() - fOffset);
	}
	const uint8* trailer = fInput->Peek(4);
	if (trailer == nullptr) {
		if (fInput->Failed())
			return BlockError("cannot read: %s", fInput->ReadError().c_str());
		return BlockCutOff("cut off before its closing length");
	}
	if (ReadUint32(trailer, fBigEndian) != length) {
		return BlockError("its closing length %" PRIu32
						  " differs from its length %" PRIu32,
			ReadUint32(trailer, fBigEndian), length);
	}
	fPending = 4;

	if (IsPacket(type)) {
		record->fNumber = fNumber;
		record->fOffset = fOffset;
		record->fBlockName = BlockName(type);
		record->fLinkType = 0;
		record->fFcsLength = 0;
		record->fHasTimestamp = false;
		record->fTimestamp = 0;
		record->fTooLong = true;
		record->fData = nullptr;
		record->fCapturedLength = 0;
		record->fOriginalLength = 0;
	}
	return kRecord;
}


bool
PcapngReader::Timestamp(const Interface& interface, uint64 units, int64* micros)
{
	// Exact in 128 bits: units * 10^6 / unitsPerSecond, truncated, plus
	// the interface's offset in whole seconds.
	typedef __int128 Wide;
	Wide value = static_cast<Wide>(units);
	uint8 exponent = interface.fResolution & ~kBinaryResolution;
	if ((interface.fResolution & kBinaryResolution) != 0) {
		value *= 1000000;
		value = exponent >= 127 ? 0 : value >> exponent;
	} else if (exponent <= 6) {
		for (uint8 i = exponent; i < 6; i++)
			value *= 10;
	} else {
		for (uint8 i = 6; i < exponent && value != 0; i++)
			value /= 10;
	}
	value += static_cast<Wide>(interface.fOffsetSeconds) * 1000000;
	if (value < 0 || value > static_cast<Wide>(INT64_MAX))
		return false;
	*micros = static_cast<int64>(value);
	return true;
}


const PcapngReader::Interface*
PcapngReader::FindInterface(uint64 index)
{
	if (index >= fInterfaceCount)
		return nullptr;
	// Packets mostly follow their interface: try the run found last.
	if (fLastRun < fRuns.size() && fRuns[fLastRun].fFirst <= index
		&& (fLastRun + 1 == fRuns.size() || index < fRuns[fLastRun + 1].fFirst))
		return &fRuns[fLastRun].fInterface;
	auto after = std::upper_bound(fRuns.begin(), fRuns.end(), index,
		[](uint64 value, const Run& run) { return value < run.fFirst; });
	fLastRun = static_cast<size_t>(after - fRuns.begin()) - 1;
	return &fRuns[fLastRun].fInterface;
}


RecordReader::Result
PcapngReader::BlockError(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	Result result = BlockReport(kError, format, arguments);
	va_end(arguments);
	return result;
}


RecordReader::Result
PcapngReader::BlockCutOff(const char* format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	Result result = BlockReport(fInSection ? kCutOff : kError, format,
		arguments);
	va_end(arguments);
	return result;
}


RecordReader::Result
PcapngReader::BlockReport(Result result, const char* format, va_list arguments)
{
	char detail[384];
	vsnprintf(detail, sizeof(detail), format, arguments);
	Fail("block %" PRIu64 " (%s) at offset %" PRIu64 ": %s", fNumber,
		BlockName(fType), fOffset, detail);
	return result;
}
