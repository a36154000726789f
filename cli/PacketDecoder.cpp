#include "cli/PacketDecoder.h"

#include "handler/PacketHandler.h"

#include <ColumnTypes.h>
#include <Row.h>

PacketDecoder::PacketDecoder() :
	fImage(-1),
	fHandler(nullptr),
	fRow(nullptr)
{
}


PacketDecoder::~PacketDecoder()
{
	// The fields were made by the add-on's code: gone before it is.
	delete fRow;
	delete fHandler;
	if (fImage >= 0)
		unload_add_on(fImage);
}


bool
PacketDecoder::Load(std::string* error)
{
	fImage = load_add_on("802.11");
	if (fImage < 0) {
		*error = "cannot load the 802.11 decoder add-on (looked in add-ons/ "
				 "beside the program and in " RAYDRIFT_ADDON_INSTALL_DIR ")";
		return false;
	}
	void* symbol = nullptr;
	if (get_image_symbol(fImage, "instantiate_packet_handler",
			B_SYMBOL_TYPE_ANY, &symbol)
			!= B_OK
		|| symbol == nullptr) {
		*error = "the 802.11 add-on has no instantiate_packet_handler";
		return false;
	}
	fHandler = reinterpret_cast<instantiate_packet_handler_func>(symbol)();
	fRow = new BRow;
	if (fHandler == nullptr || fRow == nullptr) {
		*error = "the 802.11 add-on made no packet handler";
		return false;
	}
	return true;
}


void
PacketDecoder::Decode(BPacket* packet)
{
	// The handler leaves slots unset for some frames; they must not show
	// the previous frame's texts.
	ClearRow();
	fHandler->Handle(packet, fRow);
}


const char*
PacketDecoder::Text(int32 slot) const
{
	BStringField* field = dynamic_cast<BStringField*>(fRow->GetField(slot));
	return field != nullptr ? field->String() : nullptr;
}


void
PacketDecoder::ClearRow()
{
	for (int32 slot = kSource; slot <= kInformation; slot++) {
		if (fRow->GetField(slot) != nullptr)
			fRow->SetField(nullptr, slot);
	}
}
