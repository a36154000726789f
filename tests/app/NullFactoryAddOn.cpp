// An add-on whose factory makes no handler.
#include "handler/PacketHandler.h"

extern "C" BPacketHandler*
instantiate_packet_handler()
{
	return nullptr;
}
