#ifndef RAYDRIFT_PACKET_HANDLER_H
#define RAYDRIFT_PACKET_HANDLER_H

class BPacket;
class BRow;

// Fills the Source, Destination, Type and Information slots of a packet's
// row (handler/HandlerContract.h). The application and the decoder add-on
// each compile this one declaration; the add-on's Handle decodes, the
// application's does nothing. Keep the order of the virtual operations: both
// sides call through the same table.
//
// Threads: the factory, Handle and the destructor are called from one thread
// at a time (the window's, with the window locked; the thread of
// raydrift-cli's print), so a handler may keep static state without a lock.
// The 802.11 decoder formats addresses into one static buffer.
//
// Rows may outlive the add-on that filled them: a handler sets only the
// platform's own field classes (BStringField), whose code lies in the
// platform library, not in the add-on's image. So the window deletes
// cleared rows after the add-on is unloaded, and raydrift-cli frees its row
// after its binding. A handler that put a field of its own class in a row
// would break this.
class BPacketHandler {
public:
	BPacketHandler();
	virtual ~BPacketHandler();

	// Keeps no reference to packet or row after returning.
	virtual void Handle(BPacket* packet, BRow* row);
};

// The add-on's factory: a new handler on each call, owned by the caller.
extern "C" BPacketHandler* instantiate_packet_handler();
typedef BPacketHandler* (*instantiate_packet_handler_func)();

#endif
