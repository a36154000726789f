// The 802.11 decoder: fills Source, Destination, Type and Information from a
// frame's MAC header (frame control, then Address 1 to 3 at bytes 4, 10, 16).
//
// Short frames: every byte goes through packet_bytes, which yields nothing for
// a range that does not lie wholly inside the packet. With fewer than 2 bytes
// there is no frame control and no field is set; the row keeps only what the
// application put in it. With the frame control present, Type and
// Information are always set. Source and Destination are each set only when
// all 6 bytes of the address they name are inside the packet; the fixed
// texts "" and "unknown" need no address bytes and are always set.

#include "handler/PacketHandler.h"
#include "handler/HandlerContract.h"

#include "capture/Packet.h"

#include <ColumnTypes.h>
#include <Row.h>

namespace {

const uint32 kAddressLength = 6;

enum FrameType {
	kManagement = 0,
	kControl = 1,
	kData = 2,
	kReservedType = 3,
};

// What a Source or Destination slot shows.
enum AddressSource {
	kNotSet,
	kEmptyText,
	kUnknownText,
	kAddress1,
	kAddress2,
	kAddress3,
};

const char* const kTypeTexts[4] = {
	"management",
	"control",
	"data",
	"reserved",
};

const char* const kSubtypeTexts[4][16] = {
	{
		"association request",
		"association response",
		"reassociation request",
		"reassociation response",
		"probe request",
		"probe response",
		"reserved",
		"reserved",
		"beacon",
		"ATIM",
		"dissassociation",
		"authentication",
		"deauthentication",
		"reserved",
		"reserved",
		"reserved",
	},
	{
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"power save poll",
		"request to send",
		"clear to send",
		"acknowledgment",
		"contention free end",
		"contention free end acknowledgment",
	},
	{
		"data",
		"data contention free acknowledgment",
		"data contention free poll",
		"data contention free acknowledgment poll",
		"null function",
		"contention free acknowledgment no data",
		"contention free poll no data",
		"data contention free acknowledgment poll no data",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
	},
	{
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
		"reserved",
	},
};

struct AddressPair {
	AddressSource source;
	AddressSource destination;
};

// Control frames by subtype; ToDS and FromDS are ignored.
const AddressPair kControlAddresses[16] = {
	{kNotSet, kNotSet},
	{kNotSet, kNotSet},
	{kNotSet, kNotSet},
	{kNotSet, kNotSet},
	{kNotSet, kNotSet},
	{kNotSet, kNotSet},
	{kNotSet, kNotSet},
	{kNotSet, kNotSet},
	{kNotSet, kNotSet},
	{kNotSet, kNotSet},
	{kAddress2, kAddress1},
	{kAddress2, kAddress1},
	{kEmptyText, kAddress1},
	{kEmptyText, kAddress1},
	{kAddress2, kAddress1},
	{kAddress2, kAddress1},
};

// Data frames by ToDS (bit 0) and FromDS (bit 1); the subtype is ignored.
const AddressPair kDataAddresses[4] = {
	{kAddress2, kAddress1},
	{kAddress2, kAddress3},
	{kAddress3, kAddress1},
	{kNotSet, kNotSet},
};

const char kHexDigits[] = "0123456789abcdef";


uint32
type_index(uint16 fc)
{
	return (fc & 0x000C) >> 2;
}


uint32
subtype_index(uint16 fc)
{
	return (fc & 0x00F0) >> 4;
}


const char*
frame_type(uint16 fc)
{
	return kTypeTexts[type_index(fc)];
}


const char*
frame_subtype(uint16 fc)
{
	return kSubtypeTexts[type_index(fc)][subtype_index(fc)];
}


// "%.2x:%.2x:%.2x:%.2x:%.2x:%.2x" into one static buffer, which the next
// call overwrites.
const char*
dump_address(const uint8* address)
{
	static char text[3 * kAddressLength];
	for (uint32 i = 0; i < kAddressLength; i++) {
		text[3 * i] = kHexDigits[address[i] >> 4];
		text[3 * i + 1] = kHexDigits[address[i] & 0x0F];
		text[3 * i + 2] = ':';
	}
	text[sizeof(text) - 1] = '\0';
	return text;
}


// The one reader of packet bytes: count bytes at offset, or NULL unless all
// of them lie inside the packet.
const uint8*
packet_bytes(const BPacket* packet, uint32 offset, uint32 count)
{
	if (packet->fData == nullptr || offset > packet->fLength
		|| count > packet->fLength - offset)
		return nullptr;
	return packet->fData + offset;
}


AddressPair
frame_addresses(uint16 fc)
{
	switch (type_index(fc)) {
		case kManagement:
			return AddressPair{kAddress2, kAddress1};
		case kControl:
			return kControlAddresses[subtype_index(fc)];
		case kData:
			return kDataAddresses[(fc & 0x0300) >> 8];
		default:
			return AddressPair{kUnknownText, kUnknownText};
	}
}


void
set_address_field(BRow* row, int32 index, const BPacket* packet,
	AddressSource source)
{
	const char* text = nullptr;
	switch (source) {
		case kNotSet:
			return;
		case kEmptyText:
			text = "";
			break;
		case kUnknownText:
			text = "unknown";
			break;
		case kAddress1:
		case kAddress2:
		case kAddress3:
		{
			uint32 offset = 4 + (source - kAddress1) * kAddressLength;
			const uint8* address = packet_bytes(packet, offset, kAddressLength);
			if (address == nullptr)
				return;
			text = dump_address(address);
			break;
		}
	}
	row->SetField(new BStringField(text), index);
}

}


BPacketHandler::BPacketHandler()
{
}


BPacketHandler::~BPacketHandler()
{
}


void
BPacketHandler::Handle(BPacket* packet, BRow* row)
{
	if (packet == nullptr || row == nullptr)
		return;

	const uint8* control = packet_bytes(packet, 0, 2);
	if (control == nullptr)
		return;
	uint16 fc = static_cast<uint16>(control[0] | control[1] << 8);

	AddressPair addresses = frame_addresses(fc);
	set_address_field(row, kSourceSlot, packet, addresses.source);
	set_address_field(row, kDestinationSlot, packet, addresses.destination);
	row->SetField(new BStringField(frame_type(fc)), kTypeSlot);
	row->SetField(new BStringField(frame_subtype(fc)), kInformationSlot);
}


extern "C" __attribute__((visibility("default"))) BPacketHandler*
instantiate_packet_handler()
{
	return new BPacketHandler;
}
