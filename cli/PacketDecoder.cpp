/*
 * Runs packets through the add-on's handler and reads the results back as text. Load must succeed
 * before Decode or Text, which use the handler and row without a check. Every packet shares the
 * one row, so its texts must be read before the next Decode.
 */
#include "cli/PacketDecoder.h"

#include "handler/HandlerBinding.h"
#include "handler/HandlerContract.h"
#include "handler/PacketHandler.h"

#include <ColumnTypes.h>
#include <Row.h>

PacketDecoder::PacketDecoder() :
	fImage(B_ERROR),
	fHandler(nullptr),
	fRow(nullptr)
{
}


PacketDecoder::~PacketDecoder()
{
	HandlerBinding::Release(&fImage, &fHandler);
	delete fRow;
}


bool
PacketDecoder::Load(std::string* error)
{
	const std::string name(kHandlerAddOnName);
	switch (HandlerBinding::Bind(&fImage, &fHandler)) {
		case HandlerBinding::kBound:
			break;
		case HandlerBinding::kNoAddOn:
			*error = "cannot load the " + name
				+ " decoder add-on (looked in add-ons/ beside the program and "
				  "in " RAYDRIFT_ADDON_INSTALL_DIR ")";
			return false;
		case HandlerBinding::kNoFactory:
			*error = "the " + name + " add-on has no " + kHandlerFactoryName;
			return false;
		case HandlerBinding::kNoHandler:
			*error = "the " + name + " add-on made no packet handler";
			return false;
	}
	fRow = new BRow;
	if (fRow == nullptr) {
		*error = "the " + name + " add-on made no packet handler";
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


decode_frame_details_func
PacketDecoder::Details() const
{
	return HandlerBinding::Details(fImage);
}


const char*
PacketDecoder::Text(int32 slot) const
{
	// The cast gives NULL for an unset slot and also for a field that is not a string field, so
	// both read as no text.
	BStringField* field = dynamic_cast<BStringField*>(fRow->GetField(slot));
	return field != nullptr ? field->String() : nullptr;
}


void
PacketDecoder::ClearRow()
{
	// Relies on the slot numbers running without a gap between these two; a slot outside the range
	// would keep its old field.
	for (int32 slot = kSourceSlot; slot <= kInformationSlot; slot++) {
		if (fRow->GetField(slot) != nullptr)
			fRow->SetField(nullptr, slot);
	}
}
