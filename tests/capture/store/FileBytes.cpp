/*
 * Small file helpers for the tests: write a file whole, read it back whole, and list a directory
 * in a fixed order so that listings can be compared directly.
 */
#include "tests/capture/store/FileBytes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>

bool
write_file(const std::string& path, const std::vector<uint8>& bytes)
{
	FILE* file = fopen(path.c_str(), "wb");
	if (file == nullptr)
		return false;
	bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
	// fclose comes first in the condition, so the file is closed even after a short write. It also
	// writes out what is still buffered, so its result counts too.
	return fclose(file) == 0 && ok;
}


std::vector<uint8>
read_file(const std::string& path, bool* ok)
{
	std::vector<uint8> bytes;
	FILE* file = fopen(path.c_str(), "rb");
	// Tells a file that cannot be opened from an empty one, as both give no bytes.
	if (ok != nullptr)
		*ok = file != nullptr;
	if (file == nullptr)
		return bytes;

	uint8 block[65536];
	size_t count;
	while ((count = fread(block, 1, sizeof(block), file)) > 0)
		bytes.insert(bytes.end(), block, block + count);
	fclose(file);
	return bytes;
}


std::vector<std::string>
list_directory(const std::string& path)
{
	std::vector<std::string> names;
	DIR* directory = opendir(path.c_str());
	if (directory == nullptr)
		return names;
	while (struct dirent* entry = readdir(directory)) {
		if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
			names.push_back(entry->d_name);
	}
	closedir(directory);
	// readdir promises no order. A directory that cannot be opened gives an empty list, the same
	// as an empty one.
	std::sort(names.begin(), names.end());
	return names;
}
