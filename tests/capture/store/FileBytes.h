#ifndef RAYDRIFT_FILE_BYTES_H
#define RAYDRIFT_FILE_BYTES_H

#include <SupportDefs.h>

#include <string>
#include <vector>

// Whole-file helpers for tests; a file that cannot be read reads as empty
// and sets *ok to false.
bool write_file(const std::string& path, const std::vector<uint8>& bytes);
std::vector<uint8> read_file(const std::string& path, bool* ok = nullptr);
// The names in a directory, "." and ".." left out, sorted.
std::vector<std::string> list_directory(const std::string& path);

#endif
