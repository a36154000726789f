#ifndef RAYDRIFT_HANDLER_CONTRACT_H
#define RAYDRIFT_HANDLER_CONTRACT_H

#include <SupportDefs.h>

// The decoder add-on's file name, a leaf that load_add_on looks up, and the
// name its factory is exported under.
inline constexpr char kHandlerAddOnName[] = "802.11";
inline constexpr char kHandlerFactoryName[] = "instantiate_packet_handler";
// The optional second entry point (handler/FrameDetails.h).
inline constexpr char kHandlerDetailsName[] = "decode_frame_details";

// A packet's row holds one field per column, by index. The application sets
// Frame and Time before Handle; the handler sets the other four, each at
// most once and in this order, and may leave Source and Destination unset.
enum RowSlot {
	kFrameSlot = 0,
	kTimeSlot = 1,
	kSourceSlot = 2,
	kDestinationSlot = 3,
	kTypeSlot = 4,
	kInformationSlot = 5,
};

#endif
