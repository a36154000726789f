#ifndef RAYDRIFT_CLI_PACKET_DECODER_H
#define RAYDRIFT_CLI_PACKET_DECODER_H

#include <image.h>

#include <string>

class BPacket;
class BPacketHandler;
class BRow;

// The window's decoding without the window: the 802.11 add-on's handler
// fills slots 2 to 5 of one row that is reused for every packet, so
// decoding a frame allocates only the handler's own fields.
class PacketDecoder {
public:
	enum {
		kSource = 2,
		kDestination = 3,
		kType = 4,
		kInformation = 5
	};

	PacketDecoder();
	// Deletes the row's fields and the handler before the add-on goes.
	~PacketDecoder();

	// Loads the add-on and makes its handler; false with the reason.
	bool Load(std::string* error);

	void Decode(BPacket* packet);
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
