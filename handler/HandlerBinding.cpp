/*
 * Loads the decoder add-on and looks up its entry points by name, keeping the image id and handler
 * in the caller's variables. Bind starts by releasing both, so before the first call they must
 * already hold B_ERROR and NULL.
 */
#include "handler/HandlerBinding.h"

#include "handler/HandlerContract.h"
#include "handler/PacketHandler.h"

HandlerBinding::Result
HandlerBinding::Bind(image_id* image, BPacketHandler** handler)
{
	Release(image, handler);

	*image = load_add_on(kHandlerAddOnName);
	if (*image < 0) {
		*image = B_ERROR;
		return kNoAddOn;
	}

	void* factory = NULL;
	if (get_image_symbol(*image, kHandlerFactoryName, B_SYMBOL_TYPE_ANY,
			&factory)
			!= B_OK
		|| factory == NULL)
		return kNoFactory;
	*handler = reinterpret_cast<instantiate_packet_handler_func>(factory)();
	return *handler != NULL ? kBound : kNoHandler;
}


void
HandlerBinding::Release(image_id* image, BPacketHandler** handler)
{
	// Deleting NULL does nothing, so releasing twice is harmless.
	delete *handler;
	*handler = NULL;
	if (*image >= 0)
		unload_add_on(*image);
	*image = B_ERROR;
}


decode_frame_details_func
HandlerBinding::Details(image_id image)
{
	void* details = NULL;
	if (image < 0
		|| get_image_symbol(image, kHandlerDetailsName, B_SYMBOL_TYPE_ANY,
			   &details)
			!= B_OK)
		return NULL;
	return reinterpret_cast<decode_frame_details_func>(details);
}
