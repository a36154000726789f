#ifndef RAYDRIFT_PACKET_HANDLER_H
#define RAYDRIFT_PACKET_HANDLER_H

class BPacket;
class BRow;

// Fills slots 2 to 5 of a packet's row (Source, Destination, Type,
// Information); slots 0 and 1 belong to the application. The application and
// the decoder add-on each compile this one declaration; the add-on's Handle
// decodes, the application's does nothing. Keep the order of the virtual
// operations: both sides call through the same table.
class BPacketHandler {
public:
	BPacketHandler();
	virtual ~BPacketHandler();

	// Keeps no reference to packet or row after returning.
	virtual void Handle(BPacket* packet, BRow* row);
};

// The add-on's factory, looked up by this name.
extern "C" BPacketHandler* instantiate_packet_handler();
typedef BPacketHandler* (*instantiate_packet_handler_func)();

#endif
