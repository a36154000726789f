#ifndef RAYDRIFT_HANDLER_BINDING_H
#define RAYDRIFT_HANDLER_BINDING_H

#include "handler/FrameDetails.h"

#include <image.h>

class BPacketHandler;

// Binds the decoder add-on into an image and a handler that the caller holds
// (the window in its own fields), and gives both back in the one safe order:
// the handler is deleted before the image that holds its code is unloaded.
class HandlerBinding {
public:
	enum Result {
		kBound,
		// Nothing was loaded; the image is B_ERROR.
		kNoAddOn,
		// The add-on loaded but exports no factory, or its factory made no
		// handler. The image stays loaded so that the caller can report the
		// fault before it releases.
		kNoFactory,
		kNoHandler,
	};

	// Releases what image and handler still hold first.
	static Result Bind(image_id* image, BPacketHandler** handler);
	// Both are forgotten, so a later release never unloads an image that
	// reused the id.
	static void Release(image_id* image, BPacketHandler** handler);

	// The bound image's details entry point, or NULL when it has none: an
	// add-on without one still lists frames, and its frames have no
	// details beyond their bytes. Valid until the image is released.
	static decode_frame_details_func Details(image_id image);
};

#endif
