/*
 * Builds capture files in memory by appending to one byte vector. The wider integers are split
 * down to U8(), which makes fBigEndian the only place where byte order is decided. Record and
 * block methods are composed from these writers and return the object, so calls chain in file
 * order. Methods that build a block's body use a second CaptureBytes with the same order, then
 * hand its bytes to Block(), which needs the finished size. Nothing checks that the fields make
 * sense, so a test can write wrong values on purpose.
 */
#include "tests/capture/file/CaptureBytes.h"

#include <fstream>

CaptureBytes::CaptureBytes(bool bigEndian) :
	fBigEndian(bigEndian)
{
}


CaptureBytes&
CaptureBytes::U8(uint8 value)
{
	fBytes.push_back(value);
	return *this;
}


CaptureBytes&
CaptureBytes::U16(uint16 value)
{
	// 0x1234 becomes 12 34 in big-endian order and 34 12 in little-endian order.
	if (fBigEndian)
		return U8(value >> 8).U8(value & 0xff);
	return U8(value & 0xff).U8(value >> 8);
}


CaptureBytes&
CaptureBytes::U32(uint32 value)
{
	if (fBigEndian)
		return U16(value >> 16).U16(value & 0xffff);
	return U16(value & 0xffff).U16(value >> 16);
}


CaptureBytes&
CaptureBytes::U64(uint64 value)
{
	if (fBigEndian)
		return U32(value >> 32).U32(value & 0xffffffff);
	return U32(value & 0xffffffff).U32(value >> 32);
}


CaptureBytes&
CaptureBytes::Append(const Bytes& bytes)
{
	fBytes.insert(fBytes.end(), bytes.begin(), bytes.end());
	return *this;
}


CaptureBytes&
CaptureBytes::Pad()
{
	// Counts from the start of the whole buffer, not from the last item appended.
	while (fBytes.size() % 4 != 0)
		fBytes.push_back(0);
	return *this;
}


CaptureBytes&
CaptureBytes::PcapHeader(uint32 magic, uint32 network)
{
	return PcapHeader(magic, 2, 4, 0, 0, 262144, network);
}


CaptureBytes&
CaptureBytes::PcapHeader(uint32 magic, uint16 major, uint16 minor, int32 zone,
	uint32 sigfigs, uint32 snapLength, uint32 network)
{
	U32(magic).U16(major).U16(minor).U32(static_cast<uint32>(zone));
	return U32(sigfigs).U32(snapLength).U32(network);
}


CaptureBytes&
CaptureBytes::PcapRecord(uint32 seconds, uint32 fraction, const Bytes& data,
	uint32 originalLength)
{
	// An originalLength of 0 stands for the size of data; to write a real 0, or lengths that
	// disagree with the data, use PcapRecordHeader() and Append().
	PcapRecordHeader(seconds, fraction, data.size(),
		originalLength != 0 ? originalLength : data.size());
	return Append(data);
}


CaptureBytes&
CaptureBytes::PcapRecordHeader(uint32 seconds, uint32 fraction,
	uint32 capturedLength, uint32 originalLength)
{
	return U32(seconds).U32(fraction).U32(capturedLength).U32(originalLength);
}


CaptureBytes&
CaptureBytes::Block(uint32 type, const Bytes& body)
{
	Bytes padded = body;
	while (padded.size() % 4 != 0)
		padded.push_back(0);
	// The 12 bytes are the type and the two copies of the length. A body of 5 bytes is padded to
	// 8, giving a length of 20.
	uint32 length = 12 + padded.size();
	return U32(type).U32(length).Append(padded).U32(length);
}


CaptureBytes&
CaptureBytes::Section(uint16 major)
{
	CaptureBytes body(fBigEndian);
	body.U32(0x1a2b3c4d).U16(major).U16(0).U64(~0ull);
	// The section header's type reads the same in both orders.
	return Block(0x0a0d0d0a, body.fBytes);
}


CaptureBytes&
CaptureBytes::Interface(uint16 linkType, const Bytes& options,
	uint32 snapLength)
{
	CaptureBytes body(fBigEndian);
	body.U16(linkType).U16(0).U32(snapLength).Append(options);
	// The end marker, code 0 and length 0, is written only if there are options to end.
	if (!options.empty())
		body.U16(0).U16(0);
	return Block(1, body.fBytes);
}


CaptureBytes&
CaptureBytes::Enhanced(uint32 interface, uint64 units, const Bytes& data,
	uint32 originalLength)
{
	CaptureBytes body(fBigEndian);
	// The high half comes first in either byte order, so U64() would not do here: in little-endian
	// order it puts the low half first.
	body.U32(interface).U32(units >> 32).U32(units & 0xffffffff);
	body.U32(data.size())
		.U32(originalLength != 0 ? originalLength : data.size());
	body.Append(data);
	return Block(6, body.fBytes);
}


Bytes
CaptureBytes::Option(uint16 code, const Bytes& value) const
{
	CaptureBytes option(fBigEndian);
	// The length field holds the size without padding: a 3-byte value is stored with length 3 and
	// takes 8 bytes in all.
	option.U16(code).U16(value.size()).Append(value).Pad();
	return option.fBytes;
}


bool
CaptureBytes::WriteTo(const std::string& path) const
{
	std::ofstream file(path, std::ios::binary | std::ios::trunc);
	file.write(reinterpret_cast<const char*>(fBytes.data()), fBytes.size());
	return file.good();
}


Bytes
Beacon(uint8 mark)
{
	return {0x80, 0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00,
		0x1b, 0x2c, 0x3d, 0x4e, mark, 0x00, 0x1b, 0x2c, 0x3d, 0x4e, mark, 0x10,
		0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x64, 0x00, 0x11,
		0x04};
}


Bytes
DataFrame(uint8 mark, size_t bodyLength)
{
	Bytes frame = {0x08, 0x01, 0x2c, 0x00, 0x02, 0x11, 0x22, 0x33, 0x44, mark,
		0x02, 0x66, 0x77, 0x88, 0x99, mark, 0x02, 0xaa, 0xbb, 0xcc, 0xdd, mark,
		0x20, 0x00};
	// The body counts up from mark and wraps at 256, so frames with different marks also differ in
	// their bodies. The header above is 24 bytes, so body byte i sits at index 24 + i.
	for (size_t i = 0; i < bodyLength; i++)
		frame.push_back(static_cast<uint8>(mark + i));
	return frame;
}


Bytes
Concatenate(const Bytes& first, const Bytes& second)
{
	Bytes joined = first;
	joined.insert(joined.end(), second.begin(), second.end());
	return joined;
}


Bytes
RadiotapFlags(bool fcs)
{
	return {0x00, 0x00, 0x09, 0x00, 0x02, 0x00, 0x00, 0x00,
		static_cast<uint8>(fcs ? 0x10 : 0x00)};
}
