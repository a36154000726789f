#include "handler/PacketHandler.h"

// The application's side: it holds the handler the add-on made and never
// decodes anything itself.
BPacketHandler::BPacketHandler()
{
}


BPacketHandler::~BPacketHandler()
{
}


void
BPacketHandler::Handle(BPacket*, BRow*)
{
}
