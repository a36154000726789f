#ifndef _IMAGE_H
#define _IMAGE_H

#include <SupportDefs.h>

typedef int32 image_id;

enum {
	B_SYMBOL_TYPE_DATA = 0x1,
	B_SYMBOL_TYPE_TEXT = 0x2,
	B_SYMBOL_TYPE_ANY = 0x5,
};

// A leaf name is looked up in "add-ons/" beside the running executable and
// then in the installed add-on directory, nowhere else. A name holding a
// slash is taken as a path.
image_id load_add_on(const char* path);
status_t unload_add_on(image_id image);
status_t get_image_symbol(image_id image, const char* name, int32 symbolType,
	void** _location);

#endif
