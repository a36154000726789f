/*
 * Forwards the public add-on calls to the process-wide ImageTable, which keeps the loaded handles
 * under their ids.
 */
#include <image.h>

#include <ImageTable.h>


image_id
load_add_on(const char* path)
{
	return ImageTable::Default().Load(path);
}


status_t
unload_add_on(image_id image)
{
	return ImageTable::Default().Unload(image);
}


status_t
get_image_symbol(image_id image, const char* name, int32 symbolType,
	void** _location)
{
	return ImageTable::Default().FindSymbol(image, name, symbolType, _location);
}
