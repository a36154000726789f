#ifndef _STORAGE_PATHS_H
#define _STORAGE_PATHS_H

#include <SupportDefs.h>

#include <string>

// Path handling shared by BEntry, BPath and BDirectory. Under /dev/net the
// published device tree stands in for the real directory.
namespace StoragePaths {

enum Kind {
	KIND_REAL,   // anywhere else: the file system answers
	KIND_HIDDEN, // under /dev/net while no /dev/net is published
	KIND_DEVICE_ROOT,
	KIND_DRIVER_DIRECTORY,
	KIND_DEVICE,
	KIND_PLAIN_ENTRY
};

// Absolute (relative paths are taken from the working directory), without
// doubled or trailing '/' and without "." components; ".." is kept.
status_t CleanPath(const char* path, std::string* clean);

// What a clean absolute path names.
Kind Classify(const std::string& path);

// Resolves "..", and symbolic links of real directories; the directory
// must exist.
status_t ResolveDirectory(const std::string& path, std::string* resolved);

// Splits a clean absolute path into its directory and leaf; the root is
// its own directory with the leaf ".".
void Split(const std::string& path, std::string* directory, std::string* leaf);

std::string Join(const std::string& directory, const std::string& leaf);

// The identity of a directory for entry refs; published directories have
// device 0 and a number made from their path.
status_t DirectoryNode(const std::string& path, dev_t* device, ino_t* node);

}

#endif
