#ifndef RAYDRIFT_CAPTURE_FILE_INPUT_FILE_H
#define RAYDRIFT_CAPTURE_FILE_INPUT_FILE_H

#include <SupportDefs.h>

#include <string>

// Opens a capture file for reading as the window and raydrift-cli both do:
// the open does not block, so a FIFO without a writer cannot hang the
// program, and only a regular file is taken; reads then block as usual.
class InputFile {
public:
	// On success the caller closes *descriptor; *size is the file's size
	// when it was opened. On failure *reason, when given, says why.
	static bool Open(const char* path, int* descriptor, int64* size,
		std::string* reason = NULL);
};

#endif
