#ifndef _WIRELESS_DRIVERS_H
#define _WIRELESS_DRIVERS_H

// The wireless drivers published under /dev/net, and the control requests
// the system makes of their devices.
#define B_MONITOR_BRIDGE_DRIVER_NAME "wm3b2200bg"
#define B_SIMULATED_RADIO_DRIVER_NAME "rt25xx"

enum {
	// The argument is the address of an int32 the driver sets to 1 when
	// capturing may begin.
	B_CAPTURE_READY_REQUEST = 10006,
	// Asked right after a read: the argument is the address of an int64 the
	// driver sets to the capture time, in microseconds since the epoch, of
	// the frame that read delivered on the descriptor. A driver that cannot
	// tell fails the request, and the reader takes the clock at the read.
	B_FRAME_TIME_REQUEST = 10007,
	// The argument is the address of a uint64 the driver sets to the frames
	// it lost below the reader (a full kernel buffer, for instance) since
	// the device was opened.
	B_DROPPED_FRAMES_REQUEST = 10008
};

#endif
