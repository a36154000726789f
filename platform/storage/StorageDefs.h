#ifndef _STORAGE_DEFS_H
#define _STORAGE_DEFS_H

// Sizes of name buffers, terminating zero included.
#define B_FILE_NAME_LENGTH 256
#define B_PATH_NAME_LENGTH 1024

#endif
