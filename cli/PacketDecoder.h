#ifndef RAYDRIFT_CLI_PACKET_DECODER_H
#define RAYDRIFT_CLI_PACKET_DECODER_H

#include "handler/FrameDetails.h"

#include <SupportDefs.h>
#include <image.h>

#include <string>

class BPacket;
class BPacketHandler;
class BRow;

// The window's decoding without the window: the 802.11 add-on's handler
// fills the slots of handler/HandlerContract.h in one row that is reused for
// every packet, so decoding a frame allocates only the handler's own fields.
class PacketDecoder {
public:
	PacketDecoder();
	// Releases the binding, then the row: rows may outlive the add-on
	// (handler/PacketHandler.h).
	~PacketDecoder();

	// Binds the add-on and makes its handler; false with the reason.
	bool Load(std::string* error);

	void Decode(BPacket* packet);
	// The add-on's details entry point after Load, NULL when it has none.
	decode_frame_details_func Details() const;
	// The text of a slot after the last Decode, or NULL where the handler
	// set nothing (an empty text is a slot that was set).
	const char* Text(int32 slot) const;

private:
	PacketDecoder(const PacketDecoder&) = delete;
	PacketDecoder& operator=(const PacketDecoder&) = delete;

	void ClearRow();

	image_id fImage;
	BPacketHandler* fHandler;
	BRow* fRow;
};

#endif
