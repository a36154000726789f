#ifndef RAYDRIFT_CAPTURE_MESSAGES_H
#define RAYDRIFT_CAPTURE_MESSAGES_H

// The packet message: one B_RAW_TYPE item "packet" with the bytes of one
// frame and, from the device reader, one B_INT64_TYPE item "time" with its
// capture time in microseconds since the epoch. Defined here because the
// device reader, below the application, sends it.
enum {
	CAPTURE_PACKET = 'pack',
};

#endif
