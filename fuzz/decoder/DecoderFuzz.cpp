// Any bytes of any length through the decoder. The decoder's source is
// compiled in rather than loaded: its code then carries the fuzzer's
// coverage counters from the start and every input runs without an image
// load in between.

#include "capture/Packet.h"
#include "handler/PacketHandler.h"

#include <ColumnTypes.h>
#include <Row.h>

#include <cstdlib>
#include <cstring>

namespace {

const BStringField*
TextAt(const BRow& row, int32 index)
{
	return dynamic_cast<const BStringField*>(row.GetField(index));
}


bool
IsAddress(const char* text)
{
	if (strlen(text) != 17)
		return false;
	for (int i = 0; i < 17; i++) {
		bool colon = i % 3 == 2;
		char c = text[i];
		bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
		if (colon ? c != ':' : !hex)
			return false;
	}
	return true;
}


// Source and Destination hold an address, "" or "unknown", or nothing.
bool
IsValidEnd(const BRow& row, int32 index)
{
	const BField* field = row.GetField(index);
	if (field == nullptr)
		return true;
	const BStringField* text = TextAt(row, index);
	return text != nullptr
		&& (IsAddress(text->String()) || strcmp(text->String(), "") == 0
			|| strcmp(text->String(), "unknown") == 0);
}

}


extern "C" int
LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static BPacketHandler* handler = instantiate_packet_handler();

	BPacket packet(data, size, 0);
	BRow* row = new BRow;
	BIntegerField* number = new BIntegerField(1);
	row->SetField(number, 0);

	handler->Handle(&packet, row);

	if (row->GetField(0) != number || row->GetField(1) != nullptr
		|| row->CountFields() > 6)
		abort();
	if (size < 2) {
		if (row->CountFields() != 1)
			abort();
	} else {
		const BStringField* type = TextAt(*row, 4);
		const BStringField* information = TextAt(*row, 5);
		if (type == nullptr || information == nullptr
			|| type->String()[0] == '\0' || information->String()[0] == '\0')
			abort();
		if (!IsValidEnd(*row, 2) || !IsValidEnd(*row, 3))
			abort();
	}

	delete row;
	return 0;
}
