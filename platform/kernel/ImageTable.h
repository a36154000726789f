#ifndef _IMAGE_TABLE_H
#define _IMAGE_TABLE_H

#include <image.h>

#include <mutex>
#include <string>
#include <unordered_map>

// The add-on images loaded with load_add_on, by id. Ids are never reused.
// Private to the kernel kit; the calls in image.h delegate here.
class ImageTable {
public:
	static ImageTable& Default();

	image_id Load(const char* path);
	status_t Unload(image_id id);
	status_t FindSymbol(image_id id, const char* name, int32 symbolType,
		void** location);

private:
	ImageTable();
	ImageTable(const ImageTable&) = delete;
	ImageTable& operator=(const ImageTable&) = delete;

	static void* Open(const std::string& path);
	static bool ExecutableDirectory(std::string& directory);

	std::mutex fLock;
	std::unordered_map<image_id, void*> fImages;
	image_id fNextId;
};

#endif
